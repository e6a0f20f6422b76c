#include "desktop/windows/window_element.h"

#include <limits>

#include "desktop/attributes/attributes.h"
#include "ports/ax_names.h"
#include "ports/window_info.h"

namespace ombrix::desktop {
namespace {

std::optional<std::int64_t> integer_member(const PlatformDictionary& window, std::string_view key) {
  const PlatformValue* value = window.find(key);
  if (value == nullptr || value->number() == nullptr) return std::nullopt;
  return value->number()->to_int64();
}

}  // namespace

std::optional<Pid> window_owner(WindowServer& window_server, WindowId window) {
  const auto info = window_server.copy_window_info(kWindowListExcludeDesktop, kNullWindowId);
  if (!info || info->array() == nullptr) return std::nullopt;
  for (const PlatformValue& entry : *info->array()) {
    const PlatformDictionary* fields = entry.dictionary();
    if (fields == nullptr ||
        integer_member(*fields, window_info::kNumber) != std::int64_t{window} ||
        integer_member(*fields, window_info::kLayer) != 0) {
      continue;
    }
    const auto owner = integer_member(*fields, window_info::kOwnerPid);
    if (!owner) return std::nullopt;
    // The platform's process identifiers are 32 bits wide.
    return static_cast<Pid>(static_cast<std::uint32_t>(*owner));
  }
  return std::nullopt;
}

bool is_on_screen(WindowServer& window_server, WindowId window) {
  const auto info = window_server.copy_window_info(kWindowListOnScreenNoDesktop, kNullWindowId);
  if (!info || info->array() == nullptr) return false;
  for (const PlatformValue& entry : *info->array()) {
    const PlatformDictionary* fields = entry.dictionary();
    if (fields != nullptr &&
        integer_member(*fields, window_info::kNumber) == std::int64_t{window}) {
      return true;
    }
  }
  return false;
}

std::optional<WindowId> front_window(WindowServer& window_server) {
  const auto info = window_server.copy_window_info(kWindowListOnScreenNoDesktop, kNullWindowId);
  if (!info || info->array() == nullptr) return std::nullopt;
  for (const PlatformValue& entry : *info->array()) {
    const PlatformDictionary* fields = entry.dictionary();
    if (fields == nullptr || integer_member(*fields, window_info::kLayer) != 0) continue;
    const auto number = integer_member(*fields, window_info::kNumber);
    if (!number || *number < 0 || *number > std::numeric_limits<WindowId>::max()) {
      return std::nullopt;
    }
    return static_cast<WindowId>(*number);
  }
  return std::nullopt;
}

ElementHandle window_element(Accessibility& ax, Pid pid, WindowId window) {
  const ElementHandle application = ax.create_application(pid);
  if (!application) return {};
  const std::optional<PlatformValue> windows =
      copy_attribute(ax, application, ax_attribute::kWindows);
  if (!windows) return {};
  for (const ElementHandle* element : element_list(*windows)) {
    const ElementWindow number = ax.get_window(*element);
    if (number.error == kAxSuccess && number.window == window) return *element;
  }
  return {};
}

}  // namespace ombrix::desktop
