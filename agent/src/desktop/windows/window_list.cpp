#include "desktop/windows/window_list.h"

#include <unordered_map>

#include "desktop/apps/running_app.h"
#include "desktop/attributes/cf_string.h"
#include "desktop/attributes/frame.h"
#include "desktop/safeguards/password_managers.h"
#include "desktop/windows/choose_display.h"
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

class WindowListReader {
 public:
  WindowListReader(const AgentContext& context, std::span<const DisplayInfo> displays)
      : context_(context), displays_(displays) {}

  void read(const PlatformValue& info, WindowList& list) {
    const PlatformDictionary* window = info.dictionary();
    if (window == nullptr) return;
    const auto owner = integer_member(*window, window_info::kOwnerPid);
    // The platform's process identifiers are 32 bits wide.
    const auto pid = owner
                         ? std::optional<Pid>(static_cast<Pid>(static_cast<std::uint32_t>(*owner)))
                         : std::nullopt;
    const bool layer_zero = integer_member(*window, window_info::kLayer) == 0;
    // Only a window state may list, or one that may be a password manager's, asks for its owner.
    if (!pid || (!layer_zero && context_.password_managers.empty())) return;
    const std::optional<RunningApp>& app = owner_of(*pid);
    const PlatformValue* bounds_value = window->find(window_info::kBounds);
    const auto bounds = bounds_value != nullptr
                            ? context_.platform.window_server.rect_from_dictionary(*bounds_value)
                            : std::nullopt;
    if (app && is_password_manager(context_, app->bundle_id)) {
      if (bounds) list.password_manager_areas.push_back(*bounds);
      return;
    }
    if (!layer_zero) return;
    if (!bounds || !(bounds->width >= kMinWindowSide && bounds->height >= kMinWindowSide)) return;
    const auto number = integer_member(*window, window_info::kNumber);
    if (!number) return;

    StateWindow listed;
    listed.id = *number;
    listed.app = string_member(*window, window_info::kOwnerName).value_or("");
    listed.pid = *pid;
    listed.bounds = *bounds;
    if (const auto display = choose_display(displays_, std::nullopt, *bounds)) {
      listed.display = display->id;
    }
    if (app) listed.bundle_id = app->bundle_id;
    if (auto title = string_member(*window, window_info::kName); title && !title->empty()) {
      listed.title = std::move(*title);
    }
    list.windows.push_back(std::move(listed));
  }

 private:
  const std::optional<RunningApp>& owner_of(Pid pid) {
    auto found = owners_.find(pid);
    if (found == owners_.end()) {
      found = owners_.emplace(pid, running_app_for_pid(context_.platform.workspace, pid)).first;
    }
    return found->second;
  }

  const AgentContext& context_;
  std::span<const DisplayInfo> displays_;
  std::unordered_map<Pid, std::optional<RunningApp>> owners_;
};

}  // namespace

WindowList read_window_list(const AgentContext& context, std::span<const DisplayInfo> displays) {
  WindowList list;
  const auto info =
      context.platform.window_server.copy_window_info(kWindowListOnScreenNoDesktop, kNullWindowId);
  if (!info || info->array() == nullptr) return list;
  WindowListReader reader(context, displays);
  for (const PlatformValue& window : *info->array()) reader.read(window, list);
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
