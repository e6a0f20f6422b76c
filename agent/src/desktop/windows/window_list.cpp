#include "desktop/windows/window_list.h"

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

// The entry for one window dictionary, or nothing when a check drops it.
std::optional<json::Object> window_entry(const AgentContext& context, const PlatformValue& info,
                                         std::span<const DisplayInfo> displays) {
  const PlatformDictionary* window = info.dictionary();
  if (window == nullptr) return std::nullopt;

  if (integer_member(*window, window_info::kLayer) != 0) return std::nullopt;

  const auto owner = integer_member(*window, window_info::kOwnerPid);
  if (!owner) return std::nullopt;
  // The platform's process identifiers are 32 bits wide.
  const auto pid = static_cast<Pid>(static_cast<std::uint32_t>(*owner));

  const auto app = running_app_for_pid(context.platform.workspace, pid);
  if (app && is_password_manager(context, app->bundle_id)) return std::nullopt;

  const PlatformValue* bounds_value = window->find(window_info::kBounds);
  if (bounds_value == nullptr) return std::nullopt;
  const auto bounds = context.platform.window_server.rect_from_dictionary(*bounds_value);
  if (!bounds || !(bounds->width >= kMinWindowSide && bounds->height >= kMinWindowSide)) {
    return std::nullopt;
  }

  const auto number = integer_member(*window, window_info::kNumber);
  if (!number) return std::nullopt;

  json::Object entry;
  entry.set("id", *number);
  entry.set("app", string_member(*window, window_info::kOwnerName).value_or(""));
  entry.set("pid", pid);
  entry.set("bounds", frame_json({bounds->x, bounds->y, bounds->width, bounds->height}));
  if (const auto display = choose_display(displays, std::nullopt, *bounds)) {
    entry.set("display", display->id);
  }
  if (app) entry.set("bundleId", app->bundle_id);
  if (auto title = string_member(*window, window_info::kName); title && !title->empty()) {
    entry.set("title", std::move(*title));
  }
  return entry;
}

}  // namespace

json::Array list_windows(const AgentContext& context, std::span<const DisplayInfo> displays) {
  const auto info =
      context.platform.window_server.copy_window_info(kWindowListOnScreenNoDesktop, kNullWindowId);
  if (!info || info->array() == nullptr) return {};
  json::Array windows;
  for (const PlatformValue& window : *info->array()) {
    if (auto entry = window_entry(context, window, displays))
      windows.emplace_back(std::move(*entry));
  }
  return windows;
}

std::vector<Rect> password_manager_areas(const AgentContext& context) {
  std::vector<Rect> areas;
  if (context.password_managers.empty()) return areas;
  const auto info =
      context.platform.window_server.copy_window_info(kWindowListOnScreenNoDesktop, kNullWindowId);
  if (!info || info->array() == nullptr) return areas;
  for (const PlatformValue& entry : *info->array()) {
    const PlatformDictionary* window = entry.dictionary();
    const auto owner =
        window != nullptr ? integer_member(*window, window_info::kOwnerPid) : std::nullopt;
    if (!owner) continue;
    const auto app = running_app_for_pid(context.platform.workspace,
                                         static_cast<Pid>(static_cast<std::uint32_t>(*owner)));
    if (!app || !is_password_manager(context, app->bundle_id)) continue;
    const PlatformValue* bounds_value = window->find(window_info::kBounds);
    const auto bounds = bounds_value != nullptr
                            ? context.platform.window_server.rect_from_dictionary(*bounds_value)
                            : std::nullopt;
    if (bounds) areas.push_back(*bounds);
  }
  return areas;
}

const json::Value* find_window(const json::Array& windows, std::string_view member,
                               std::int64_t value) {
  for (const json::Value& entry : windows) {
    const json::Value* field = entry.is_object() ? entry.as_object().find(member) : nullptr;
    if (field == nullptr) continue;
    const bool equal =
        field->kind() == json::Value::Kind::kUnsigned
            ? value >= 0 && field->as_unsigned() == static_cast<std::uint64_t>(value)
            : field->kind() == json::Value::Kind::kSigned && field->as_signed() == value;
    if (equal) return &entry;
  }
  return nullptr;
}

std::optional<Rect> window_rect(const json::Value& entry) {
  const json::Value* bounds = entry.is_object() ? entry.as_object().find("bounds") : nullptr;
  if (bounds == nullptr || !bounds->is_object()) return std::nullopt;
  const json::Object& b = bounds->as_object();
  const json::Value* x = b.find("x");
  const json::Value* y = b.find("y");
  const json::Value* width = b.find("width");
  const json::Value* height = b.find("height");
  for (const json::Value* member : {x, y, width, height}) {
    if (member == nullptr || !member->is_number()) return std::nullopt;
  }
  return Rect{x->to_double(), y->to_double(), width->to_double(), height->to_double()};
}

}  // namespace ombrix::desktop
