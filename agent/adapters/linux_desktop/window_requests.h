#pragma once

// Requests to the window manager about one managed client window, as a pager
// sends them (EWMH, source indication 2), and what the X server says of the
// window afterwards. The window manager carries a request out in its own
// time, so each request waits, for at most half a second, until the server
// shows its effect; a window manager that changes nothing leaves the window as
// it was, which is what the reads then give.

#include <optional>

#include "adapters/linux_desktop/x_connection.h"
#include "ports/platform_value.h"

namespace ombrix::linux_desktop {

// The client's frame in root coordinates, its decorations (_NET_FRAME_EXTENTS)
// included, as the window list gives it; nothing once the window is gone.
std::optional<desktop::Rect> client_frame(XConnection& x, Window client);

// Whether the client is iconified (WM_STATE IconicState).
bool is_minimized(XConnection& x, Window client);

// _NET_MOVERESIZE_WINDOW: the frame's top-left corner to `origin` and, when
// given, its outer size to `size`. False when the window is gone.
bool request_frame(XConnection& x, Window client, std::optional<desktop::Point> origin,
                   std::optional<desktop::Size> size);

// WM_CHANGE_STATE to IconicState to minimize; _NET_ACTIVE_WINDOW to restore.
void request_minimized(XConnection& x, Window client, bool minimized);

// _NET_ACTIVE_WINDOW: raised and focused. False when it did not become active.
bool request_raise(XConnection& x, Window client);

// _NET_CLOSE_WINDOW: the application is asked to close it, and may ask first.
void request_close(XConnection& x, Window client);

}  // namespace ombrix::linux_desktop
