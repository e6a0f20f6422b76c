#pragma once

// Element handles over libatspi objects (GObject references).

#include <atspi/atspi.h>

#include "ports/accessibility.h"
#include "ports/handle.h"

namespace ombrix::linux_desktop {

// Takes over a reference libatspi handed out; empty for null.
desktop::ElementHandle adopt_element(AtspiAccessible* accessible);
// The object behind a handle made here, borrowed; null for an empty handle and for
// handles of the adapter's own elements (a window's close button).
AtspiAccessible* accessible_of(const desktop::ElementHandle& element);

// The same object as reached from the application's menu bar, where a closed menu gives its
// items as a Mac's menu bar does; found in a window's tree, a closed menu is not on screen
// and gives none.
desktop::ElementHandle through_menu_bar(const desktop::ElementHandle& element);
bool is_through_menu_bar(const desktop::ElementHandle& element);

}  // namespace ombrix::linux_desktop
