#pragma once

// The windows on the X screen as the ports describe them. The stacking order
// comes from the server's tree of top-level windows (some window managers list
// _NET_CLIENT_LIST_STACKING the other way round); each top-level window is a
// window manager's frame or a client itself, and its client is the window
// carrying WM_STATE.

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "adapters/linux_desktop/x_connection.h"
#include "ports/platform_types.h"
#include "ports/platform_value.h"

namespace ombrix::linux_desktop {

// Window levels the agent knows from the Mac: normal windows, docks and
// panels, and menus or tooltips that bypass the window manager.
inline constexpr std::int64_t kNormalWindowLevel = 0;
inline constexpr std::int64_t kDockWindowLevel = 20;
inline constexpr std::int64_t kPopUpMenuWindowLevel = 101;

struct DesktopWindow {
  Window client = None;  // the application's window; its id is the window number
  Window frame = None;   // the top-level window drawn on screen (the frame, or the client)
  desktop::Pid pid = 0;  // window_owner; 0 when unknown
  desktop::Rect bounds;  // the frame in root coordinates, borders included
  std::int64_t level = kNormalWindowLevel;
  std::string title;
  std::string instance;  // WM_CLASS
  std::string app_class;
};

// Viewable windows, front to back; desktop-type windows are left out.
std::vector<DesktopWindow> on_screen_windows(XConnection& x);

// Managed client windows (_NET_CLIENT_LIST, minimised ones too) with their
// process identifiers, in the window manager's order.
struct ManagedWindow {
  Window client = None;
  desktop::Pid pid = 0;
  bool hidden = false;   // _NET_WM_STATE_HIDDEN
  std::string instance;  // WM_CLASS
  std::string app_class;
};
std::vector<ManagedWindow> managed_windows(XConnection& x);

// The process owning a client window: the one whose connection created it, as
// the X server knows it, else the _NET_WM_PID the client set; 0 when neither
// tells (a remote client that sets nothing). The server's answer wins because a
// sandboxed client's _NET_WM_PID is from its own process namespace.
desktop::Pid window_owner(XConnection& x, Window client);

// The client of the active window (_NET_ACTIVE_WINDOW), or None.
Window active_window(XConnection& x);

}  // namespace ombrix::linux_desktop
