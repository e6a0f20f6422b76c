#include "desktop/windows/window_list.h"

#include <unordered_map>

#include "desktop/apps/running_app.h"
#include "desktop/attributes/cf_string.h"
#include "desktop/attributes/frame.h"
#include "desktop/safeguards/password_managers.h"
#include "desktop/windows/choose_display.h"
#include "desktop/windows/listed_window.h"
#include "ports/window_info.h"

namespace ombrix::desktop {
namespace {

constexpr double kMinWindowSide = 40;

// A dictionary member that is a number convertible to a signed 64-bit integer.
std::optional<std::int64_t> integer_member(const PlatformDictionary& window, std::string_view key) {
  const PlatformValue* value = window.find(key);
  if (value == nullptr || value->number() == nullptr) return std::nullopt;
  return value->number()->to_int64();
}

std::optional<std::string> string_member(const PlatformDictionary& window, std::string_view key) {
  const PlatformValue* value = window.find(key);
  if (value == nullptr || value->string() == nullptr) return std::nullopt;
  return cf_string_to_utf8(*value->string());
}

// Reads the entries of one window list, asking the workspace about each owner once.
class WindowListReader {
 public:
  WindowListReader(const AgentContext& context, std::span<const DisplayInfo> displays,
                   const std::optional<RunningApp>& known)
      : context_(context), displays_(displays) {
    if (known) running_.emplace(known->pid, known);
  }

  // The entry for one window dictionary, unless a check drops it.
  std::optional<StateWindow> listed(const PlatformValue& info) {
    const PlatformDictionary* window = info.dictionary();
    if (window == nullptr) return std::nullopt;
    if (integer_member(*window, window_info::kLayer) != 0) return std::nullopt;
    const auto owner = integer_member(*window, window_info::kOwnerPid);
    if (!owner) return std::nullopt;
    // The platform's process identifiers are 32 bits wide.
    const auto pid = static_cast<Pid>(static_cast<std::uint32_t>(*owner));
    const std::optional<RunningApp>& app = running_app(pid);
    if (app && is_password_manager(context_, app->bundle_id)) return std::nullopt;

    const PlatformValue* bounds_value = window->find(window_info::kBounds);
    if (bounds_value == nullptr) return std::nullopt;
    const auto bounds = context_.platform.window_server.rect_from_dictionary(*bounds_value);
    if (!bounds || !(bounds->width >= kMinWindowSide && bounds->height >= kMinWindowSide)) {
      return std::nullopt;
    }
    const auto number = integer_member(*window, window_info::kNumber);
    if (!number) return std::nullopt;

    StateWindow listed;
    listed.id = *number;
    listed.app = string_member(*window, window_info::kOwnerName).value_or("");
    listed.pid = pid;
    listed.bounds = *bounds;
    if (const auto display = choose_display(displays_, std::nullopt, *bounds)) {
      listed.display = display->id;
    }
    if (app) listed.bundle_id = app->bundle_id;
    if (auto title = string_member(*window, window_info::kName); title && !title->empty()) {
      listed.title = std::move(*title);
    }
    return listed;
  }

  std::vector<PasswordManagerArea> password_manager_areas(std::span<const ListedWindow> windows) {
    std::vector<PasswordManagerArea> areas;
    std::vector<Rect> in_front;  // opaque windows before the one at hand
    for (const ListedWindow& window : windows) {
      const std::optional<RunningApp>& owner = window_owner(window.owner);
      if (owner && is_password_manager(context_, owner->bundle_id)) {
        std::vector<Rect> visible{window.bounds};
        for (const Rect& cover : in_front) {
          std::vector<Rect> rest;
          for (const Rect& piece : visible) {
            for (const Rect& part : subtract_rect(piece, cover)) rest.push_back(part);
          }
          visible = std::move(rest);
        }
        for (const Rect& piece : visible) areas.push_back({owner->bundle_id, piece});
      }
      if (window.alpha >= 1) in_front.push_back(window.bounds);
    }
    return areas;
  }

 private:
  using Apps = std::unordered_map<Pid, std::optional<RunningApp>>;

  // running_app_for_pid, asked once per process.
  const std::optional<RunningApp>& running_app(Pid pid) {
    auto found = running_.find(pid);
    if (found == running_.end()) {
      found = running_.emplace(pid, running_app_for_pid(context_.platform.workspace, pid)).first;
    }
    return found->second;
  }

  // window_owner, with the first half of it asked once per process.
  const std::optional<RunningApp>& window_owner(Pid pid) {
    const std::optional<RunningApp>& running = running_app(pid);
    if (running) return running;
    auto found = listed_.find(pid);
    if (found == listed_.end()) {
      found = listed_.emplace(pid, listed_app_with_pid(context_.platform.workspace, pid)).first;
    }
    return found->second;
  }

  const AgentContext& context_;
  std::span<const DisplayInfo> displays_;
  Apps running_;
  Apps listed_;
};

}  // namespace

WindowList read_window_list(const AgentContext& context, std::span<const DisplayInfo> displays,
                            const std::optional<RunningApp>& known) {
  WindowList list;
  WindowServer& window_server = context.platform.window_server;
  const auto info = window_server.copy_window_info(kWindowListOnScreenNoDesktop, kNullWindowId);
  if (!info || info->array() == nullptr) return list;
  WindowListReader reader(context, displays, known);
  for (const PlatformValue& window : *info->array()) {
    if (auto listed = reader.listed(window)) list.windows.push_back(std::move(*listed));
  }
  if (!context.password_managers.empty()) {
    list.password_manager_areas =
        reader.password_manager_areas(listed_windows_from(window_server, *info->array()));
  }
  return list;
}

json::Array windows_json(std::span<const StateWindow> windows) {
  json::Array array;
  array.reserve(windows.size());
  for (const StateWindow& window : windows) {
    json::Object entry;
    entry.set("id", window.id);
    entry.set("app", window.app);
    entry.set("pid", window.pid);
    entry.set("bounds", frame_json(window.bounds));
    if (window.display) entry.set("display", *window.display);
    if (window.bundle_id) entry.set("bundleId", *window.bundle_id);
    if (window.title) entry.set("title", *window.title);
    array.emplace_back(std::move(entry));
  }
  return array;
}

const StateWindow* window_with_id(std::span<const StateWindow> windows, std::int64_t id) {
  for (const StateWindow& window : windows) {
    if (window.id == id) return &window;
  }
  return nullptr;
}

const StateWindow* window_of_process(std::span<const StateWindow> windows, Pid pid) {
  for (const StateWindow& window : windows) {
    if (window.pid == pid) return &window;
  }
  return nullptr;
}

}  // namespace ombrix::desktop
