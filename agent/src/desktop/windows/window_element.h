#pragma once

// Finding a window the window server numbers: its owner from the list of all
// windows (so that a minimized window is found as well as one on screen), and
// its accessibility element among the owner's AXWindows, matched by the
// window-server number the platform gives for each.

#include <optional>

#include "ports/accessibility.h"
#include "ports/platform_types.h"
#include "ports/window_server.h"

namespace ombrix::desktop {

// The process owning the application window (layer 0) with that number, on
// screen or not; nothing when there is none.
std::optional<Pid> window_owner(WindowServer& window_server, WindowId window);

// The accessibility element of window `window` of application `pid`; empty
// when none of the application's windows has that number (AXWindows lists only the
// windows of the current Space).
ElementHandle window_element(Accessibility& ax, Pid pid, WindowId window);

// Whether the on-screen list has the window: a window on another Space, in full screen on
// its own Space, minimized or ordered out is only in the list of all windows.
bool is_on_screen(WindowServer& window_server, WindowId window);

// The number of the frontmost application window (layer 0) on screen; nothing when none.
std::optional<WindowId> front_window(WindowServer& window_server);

}  // namespace ombrix::desktop
