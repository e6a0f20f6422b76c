#pragma once

// Top-level window elements and the X windows behind them. AT-SPI does not
// link the two, so a window element's client is found among its process's
// managed windows (window_matching.h). A window's close button is an element of
// the adapter's own: AT-SPI has none, and pressing it asks the window manager
// to close the window, as the button in its frame would.

#include <X11/Xlib.h>
#include <atspi/atspi.h>

#include <optional>

#include "adapters/linux_desktop/x_connection.h"
#include "ports/handle.h"

namespace ombrix::linux_desktop {

// The client window of a window element; nothing for other elements, or when
// its process has no managed window.
std::optional<Window> client_of_window(XConnection& x, AtspiAccessible* window, int timeout_ms);

desktop::ElementHandle close_button_of(Window client);

// The window a close button made by close_button_of closes; nothing for other elements.
std::optional<Window> window_closed_by(const desktop::ElementHandle& element);

}  // namespace ombrix::linux_desktop
