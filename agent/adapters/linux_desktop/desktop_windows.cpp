#include "adapters/linux_desktop/desktop_windows.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "adapters/linux_desktop/x_batch.h"

namespace ombrix::linux_desktop {
namespace {

constexpr int kClientSearchDepth = 3;
// Words of a property asked for: the lists (4096 items) and the texts (256 KiB).
constexpr std::uint32_t kListWords = 4096;
constexpr std::uint32_t kTextWords = 65536;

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

bool has_atom(const std::vector<unsigned long>& atoms, Atom wanted) {
  return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

// A window met looking for a client below a frame, and the child indices leading to it.
struct Searched {
  Window window = None;
  std::vector<std::size_t> path;
};

// For each of `frames`, the window carrying WM_STATE at or below it (window managers reparent
// clients into frames), or None: the first met depth first, children bottom to top. Each level
// of every frame's tree is asked at once.
std::vector<Window> find_clients(XConnection& x, const std::vector<Window>& frames) {
  const Atom wm_state = x.atom("WM_STATE");
  std::vector<Window> clients(frames.size(), None);
  std::vector<std::optional<std::vector<std::size_t>>> found(frames.size());
  std::vector<std::vector<Searched>> level(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) level[i].push_back({frames[i], {}});
  for (int depth = 0; depth <= kClientSearchDepth; ++depth) {
    XBatch batch(x);
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> asked(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      for (const Searched& searched : level[i]) {
        asked[i].emplace_back(batch.property(searched.window, wm_state, AnyPropertyType, 0),
                              depth < kClientSearchDepth ? batch.children(searched.window) : 0);
      }
    }
    bool deeper = false;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      std::vector<Searched> next;
      for (std::size_t j = 0; j < level[i].size(); ++j) {
        Searched& searched = level[i][j];
        // Depth first, the first match is the one with the least path.
        if (found[i] && *found[i] < searched.path) continue;
        if (batch.property_value(asked[i][j].first).type != None) {
          found[i] = searched.path;
          clients[i] = searched.window;
          continue;
        }
        if (depth == kClientSearchDepth) continue;
        const std::vector<Window> children = batch.children_value(asked[i][j].second);
        for (std::size_t k = 0; k < children.size(); ++k) {
          std::vector<std::size_t> path = searched.path;
          path.push_back(k);
          next.push_back({children[k], std::move(path)});
        }
      }
      deeper = deeper || !next.empty();
      level[i] = std::move(next);
    }
    if (!deeper) break;
  }
  return clients;
}

// What the window list says of each client, asked together.
struct ClientReads {
  std::size_t creator = 0;
  std::size_t pid = 0;
  std::size_t type = 0;
  std::size_t title = 0;
  std::size_t wm_class = 0;
};

// As window_owner tells it.
desktop::Pid owner_from(XBatch& batch, std::size_t creator, std::size_t pid) {
  if (const std::optional<long> created = batch.creator_value(creator)) {
    return static_cast<desktop::Pid>(*created);
  }
  const std::vector<unsigned long> items = batch.property_value(pid).longs(XA_CARDINAL);
  return items.empty() ? 0 : static_cast<desktop::Pid>(items.front());
}

// WM_CLASS as XGetClassHint splits it: the instance up to the first NUL, the class after it.
std::pair<std::string, std::string> class_names(const std::optional<std::string>& value) {
  if (!value) return {};
  const std::string& bytes = *value;
  const std::size_t end = bytes.find('\0');
  if (end == std::string::npos) return {bytes, ""};
  const std::size_t class_end = bytes.find('\0', end + 1);
  return {bytes.substr(0, end),
          bytes.substr(end + 1,
                       class_end == std::string::npos ? std::string::npos : class_end - end - 1)};
}

}  // namespace

std::vector<DesktopWindow> on_screen_windows(XConnection& x) {
  std::vector<Window> top_level = children_of(x, x.root());
  std::reverse(top_level.begin(), top_level.end());
  const Atom dock = x.atom("_NET_WM_WINDOW_TYPE_DOCK");
  const Atom desktop = x.atom("_NET_WM_WINDOW_TYPE_DESKTOP");

  std::vector<DesktopWindow> windows;
  std::vector<Window> frames;  // of the managed ones, to find their clients
  {
    XBatch batch(x);
    std::vector<std::size_t> asked;
    for (Window frame : top_level) asked.push_back(batch.attributes(frame));
    for (std::size_t i = 0; i < top_level.size(); ++i) {
      const std::optional<WindowAttributes> attributes = batch.attributes_value(asked[i]);
      if (!attributes || !attributes->viewable || !attributes->input_output) continue;
      DesktopWindow window;
      window.frame = top_level[i];
      window.bounds = attributes->bounds;
      if (attributes->override_redirect) {
        window.client = top_level[i];
        window.level = kPopUpMenuWindowLevel;
      } else {
        frames.push_back(top_level[i]);
      }
      windows.push_back(std::move(window));
    }
  }
  const std::vector<Window> clients = find_clients(x, frames);
  for (std::size_t i = 0, managed = 0; i < windows.size(); ++i) {
    if (windows[i].client == None) windows[i].client = clients[managed++];
  }
  std::erase_if(windows, [](const DesktopWindow& window) { return window.client == None; });

  XBatch batch(x);
  std::vector<ClientReads> asked;
  for (const DesktopWindow& window : windows) {
    const Window client = window.client;
    asked.push_back({batch.creator(client),
                     batch.property(client, x.atom("_NET_WM_PID"), XA_CARDINAL, kListWords),
                     batch.property(client, x.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, kListWords),
                     batch.text(client, "_NET_WM_NAME", "WM_NAME"),
                     batch.property(client, XA_WM_CLASS, XA_STRING, kTextWords)});
  }
  std::vector<DesktopWindow> listed;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    DesktopWindow& window = windows[i];
    const ClientReads& reads = asked[i];
    if (window.level != kPopUpMenuWindowLevel) {
      const std::vector<unsigned long> types = batch.property_value(reads.type).longs(XA_ATOM);
      if (has_atom(types, desktop)) continue;
      if (has_atom(types, dock)) window.level = kDockWindowLevel;
    }
    window.pid = owner_from(batch, reads.creator, reads.pid);
    window.title = batch.text_value(reads.title).value_or("");
    std::tie(window.instance, window.app_class) =
        class_names(batch.property_value(reads.wm_class).chars(XA_STRING));
    listed.push_back(std::move(window));
  }
  return listed;
}

std::vector<ManagedWindow> managed_windows(XConnection& x) {
  const Atom hidden = x.atom("_NET_WM_STATE_HIDDEN");
  const std::vector<unsigned long> clients = x.longs(x.root(), "_NET_CLIENT_LIST", XA_WINDOW);
  XBatch batch(x);
  struct Asked {
    std::size_t creator, pid, state, wm_class;
  };
  std::vector<Asked> asked;
  for (unsigned long client : clients) {
    asked.push_back({batch.creator(client),
                     batch.property(client, x.atom("_NET_WM_PID"), XA_CARDINAL, kListWords),
                     batch.property(client, x.atom("_NET_WM_STATE"), XA_ATOM, kListWords),
                     batch.property(client, XA_WM_CLASS, XA_STRING, kTextWords)});
  }
  std::vector<ManagedWindow> windows;
  for (std::size_t i = 0; i < clients.size(); ++i) {
    ManagedWindow window;
    window.client = clients[i];
    window.pid = owner_from(batch, asked[i].creator, asked[i].pid);
    window.hidden = has_atom(batch.property_value(asked[i].state).longs(XA_ATOM), hidden);
    std::tie(window.instance, window.app_class) =
        class_names(batch.property_value(asked[i].wm_class).chars(XA_STRING));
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
