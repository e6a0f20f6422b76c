#include "adapters/linux_desktop/window_requests.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <thread>

#include "adapters/linux_desktop/desktop_windows.h"
#include "adapters/linux_desktop/x_batch.h"

namespace ombrix::linux_desktop {
namespace {

using namespace std::chrono_literals;

// A pager's requests: window managers honour them as the user's own.
constexpr long kSourcePager = 2;
// _NET_MOVERESIZE_WINDOW's first item: the gravity, then which of x, y, width and height count.
constexpr long kStaticGravity = 10;
constexpr long kMoveFlags = (1L << 8) | (1L << 9);
constexpr long kResizeFlags = (1L << 10) | (1L << 11);
constexpr long kSourceFlags = kSourcePager << 12;
constexpr long kIconicState = 3;

constexpr auto kRequestDeadline = 500ms;
constexpr auto kPollInterval = 20ms;

// Polls `done` until it holds or the deadline passes; whether it held.
template <typename Done>
bool wait_until(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kRequestDeadline;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

FrameExtents frame_extents(XConnection& x, Window client) {
  return frame_extents_from(x.longs(client, "_NET_FRAME_EXTENTS", XA_CARDINAL));
}

bool same(const desktop::Rect& a, const desktop::Rect& b) {
  return std::abs(a.x - b.x) < 1 && std::abs(a.y - b.y) < 1 && std::abs(a.width - b.width) < 1 &&
         std::abs(a.height - b.height) < 1;
}

struct MoveResize {
  long flags = 0, x = 0, y = 0, width = 0, height = 0;
};

// Sends _NET_MOVERESIZE_WINDOW and waits until the frame is as wanted, or has changed from
// `before` and held still for a poll (a window keeping a size of its own); the frame then,
// nothing once the window is gone.
std::optional<desktop::Rect> move_resize(XConnection& x, Window client, const MoveResize& request,
                                         const desktop::Rect& before, const desktop::Rect& wanted) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = client;
  event.xclient.message_type = x.atom("_NET_MOVERESIZE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = request.flags;
  event.xclient.data.l[1] = request.x;
  event.xclient.data.l[2] = request.y;
  event.xclient.data.l[3] = request.width;
  event.xclient.data.l[4] = request.height;
  XSendEvent(x.display(), x.root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(x.display());
  std::optional<desktop::Rect> last = before;
  wait_until([&] {
    const std::optional<desktop::Rect> now = client_frame(x, client);
    if (!now || same(*now, wanted)) return true;
    const bool settled = !same(*now, before) && same(*now, *last);
    last = now;
    return settled;
  });
  return client_frame(x, client);
}

// Whether the window's _NET_WM_STATE holds any of `names`.
bool in_any_state(XConnection& x, Window client, std::initializer_list<const char*> names) {
  const std::vector<unsigned long> state = x.longs(client, "_NET_WM_STATE", XA_ATOM);
  return std::ranges::any_of(names, [&](const char* name) {
    return std::ranges::find(state, x.atom(name)) != state.end();
  });
}

// A maximized or full-screen window keeps its size, and window managers give it back its
// earlier one when it is moved; it is taken out of those states first, as dragging its edge
// would.
void leave_maximized(XConnection& x, Window client) {
  constexpr const char* kVertical = "_NET_WM_STATE_MAXIMIZED_VERT";
  constexpr const char* kHorizontal = "_NET_WM_STATE_MAXIMIZED_HORZ";
  constexpr const char* kFullScreen = "_NET_WM_STATE_FULLSCREEN";
  const bool maximized = in_any_state(x, client, {kVertical, kHorizontal});
  const bool full_screen = in_any_state(x, client, {kFullScreen});
  if (!maximized && !full_screen) return;
  constexpr long kRemove = 0;
  if (maximized) {
    x.send_root_message(client, "_NET_WM_STATE", kRemove, static_cast<long>(x.atom(kVertical)),
                        static_cast<long>(x.atom(kHorizontal)));
  }
  if (full_screen) {
    x.send_root_message(client, "_NET_WM_STATE", kRemove, static_cast<long>(x.atom(kFullScreen)));
  }
  wait_until([&] { return !in_any_state(x, client, {kVertical, kHorizontal, kFullScreen}); });
}

}  // namespace

std::optional<desktop::Rect> client_frame(XConnection& x, Window client) {
  XBatch batch(x);
  return batch.frame_value(batch.frame(client));
}

bool is_minimized(XConnection& x, Window client) {
  const std::vector<unsigned long> state = x.longs(client, "WM_STATE", x.atom("WM_STATE"));
  return !state.empty() && static_cast<long>(state.front()) == kIconicState;
}

bool request_frame(XConnection& x, Window client, std::optional<desktop::Point> origin,
                   std::optional<desktop::Size> size) {
  leave_maximized(x, client);
  const std::optional<desktop::Rect> before = client_frame(x, client);
  if (!before) return false;
  // Static gravity places the client itself, so the frame's corner is moved by its decorations.
  const FrameExtents extents = frame_extents(x, client);
  desktop::Rect wanted = *before;
  long flags = kStaticGravity | kSourceFlags;
  long client_x = 0;
  long client_y = 0;
  long client_width = 0;
  long client_height = 0;
  if (origin) {
    wanted.x = origin->x;
    wanted.y = origin->y;
    client_x = std::lround(origin->x) + extents.left;
    client_y = std::lround(origin->y) + extents.top;
    flags |= kMoveFlags;
  }
  if (size) {
    wanted.width = size->width;
    wanted.height = size->height;
    client_width = std::max(1L, std::lround(size->width) - extents.left - extents.right);
    client_height = std::max(1L, std::lround(size->height) - extents.top - extents.bottom);
    flags |= kResizeFlags;
  }
  return move_resize(x, client, {flags, client_x, client_y, client_width, client_height}, *before,
                     wanted)
      .has_value();
}

void request_minimized(XConnection& x, Window client, bool minimized) {
  if (minimized) {
    XIconifyWindow(x.display(), client, DefaultScreen(x.display()));
    XFlush(x.display());
  } else {
    x.send_root_message(client, "_NET_ACTIVE_WINDOW", kSourcePager, CurrentTime);
  }
  wait_until([&] { return is_minimized(x, client) == minimized; });
}

bool request_raise(XConnection& x, Window client) {
  x.send_root_message(client, "_NET_ACTIVE_WINDOW", kSourcePager, CurrentTime);
  return wait_until([&] { return active_window(x) == client; });
}

void request_close(XConnection& x, Window client) {
  x.send_root_message(client, "_NET_CLOSE_WINDOW", CurrentTime, kSourcePager);
}

}  // namespace ombrix::linux_desktop
