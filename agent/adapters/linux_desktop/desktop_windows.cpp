#include "adapters/linux_desktop/desktop_windows.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <memory>

namespace ombrix::linux_desktop {
namespace {

constexpr int kClientSearchDepth = 3;

struct ChildrenDeleter {
  void operator()(Window* children) const {
    if (children) XFree(children);
  }
};

// Children bottom to top; empty when the window went away.
std::vector<Window> children_of(XConnection& x, Window window) {
  Window root = None;
  Window parent = None;
  Window* raw = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x.display(), window, &root, &parent, &raw, &count)) return {};
  const std::unique_ptr<Window, ChildrenDeleter> children(raw);
  return std::vector<Window>(raw, raw + count);
}

// The window carrying WM_STATE at or below `window`, as window managers
// reparent clients into frames.
Window find_client(XConnection& x, Window window, int depth) {
  if (x.has_property(window, "WM_STATE")) return window;
  if (depth == 0) return None;
  for (Window child : children_of(x, window)) {
    if (Window client = find_client(x, child, depth - 1)) return client;
  }
  return None;
}

bool has_atom(const std::vector<unsigned long>& atoms, Atom wanted) {
  return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

}  // namespace

std::vector<DesktopWindow> on_screen_windows(XConnection& x) {
  std::vector<Window> top_level = children_of(x, x.root());
  std::reverse(top_level.begin(), top_level.end());
  const Atom dock = x.atom("_NET_WM_WINDOW_TYPE_DOCK");
  const Atom desktop = x.atom("_NET_WM_WINDOW_TYPE_DESKTOP");

  std::vector<DesktopWindow> windows;
  for (Window frame : top_level) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.display(), frame, &attributes)) continue;
    if (attributes.map_state != IsViewable || attributes.c_class != InputOutput) continue;
    DesktopWindow window;
    window.frame = frame;
    if (attributes.override_redirect) {
      window.client = frame;
      window.level = kPopUpMenuWindowLevel;
    } else {
      window.client = find_client(x, frame, kClientSearchDepth);
      if (window.client == None) continue;
      const std::vector<unsigned long> types =
          x.longs(window.client, "_NET_WM_WINDOW_TYPE", XA_ATOM);
      if (has_atom(types, desktop)) continue;
      if (has_atom(types, dock)) window.level = kDockWindowLevel;
    }
    const int border = attributes.border_width;
    window.bounds = {static_cast<double>(attributes.x), static_cast<double>(attributes.y),
                     static_cast<double>(attributes.width + 2 * border),
                     static_cast<double>(attributes.height + 2 * border)};
    window.pid = window_owner(x, window.client);
    window.title = x.text(window.client, "_NET_WM_NAME", "WM_NAME").value_or("");
    std::tie(window.instance, window.app_class) = x.wm_class(window.client);
    windows.push_back(std::move(window));
  }
  return windows;
}

std::vector<ManagedWindow> managed_windows(XConnection& x) {
  const Atom hidden = x.atom("_NET_WM_STATE_HIDDEN");
  std::vector<ManagedWindow> windows;
  for (unsigned long client : x.longs(x.root(), "_NET_CLIENT_LIST", XA_WINDOW)) {
    ManagedWindow window;
    window.client = client;
    window.pid = window_owner(x, client);
    window.hidden = has_atom(x.longs(client, "_NET_WM_STATE", XA_ATOM), hidden);
    windows.push_back(window);
  }
  return windows;
}

desktop::Pid window_owner(XConnection& x, Window client) {
  if (const std::optional<long> pid = x.creator_pid(client)) return static_cast<desktop::Pid>(*pid);
  return static_cast<desktop::Pid>(x.cardinal(client, "_NET_WM_PID").value_or(0));
}

Window active_window(XConnection& x) {
  const std::vector<unsigned long> active = x.longs(x.root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return active.empty() ? None : active.front();
}

}  // namespace ombrix::linux_desktop
