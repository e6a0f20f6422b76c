#pragma once

// The application's menu bar. On the Mac it belongs to the application; here
// toolkits put it inside a window, so it is looked for in the application's
// windows, the active one first, breadth first and within a bounded number of
// levels and elements, so that a large window costs a bounded number of round
// trips. A menu bar with no area is taken only when no other is found:
// LibreOffice keeps a second one of its own, which is not the one drawn, and
// Firefox's hides while it is not in use.

#include "ports/accessibility.h"

namespace ombrix::linux_desktop {

// Empty when no window of the application holds one within the bounds.
desktop::ElementHandle find_menu_bar(const desktop::ElementHandle& application, int timeout_ms);

}  // namespace ombrix::linux_desktop
