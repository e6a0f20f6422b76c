#include "desktop/windows/listed_window.h"

namespace ombrix::desktop {

std::optional<std::vector<ListedWindow>> read_listed_windows(WindowServer& window_server) {
  const auto info = window_server.copy_window_info(kWindowListOnScreenNoDesktop, kNullWindowId);
  if (!info || info->array() == nullptr) return std::nullopt;
  std::vector<ListedWindow> windows;
  for (const PlatformValue& entry : *info->array()) {
    const PlatformDictionary* window = entry.dictionary();
    if (window == nullptr) continue;
    const PlatformValue* owner = window->find("kCGWindowOwnerPID");
    const PlatformValue* layer = window->find("kCGWindowLayer");
    const PlatformValue* bounds_value = window->find("kCGWindowBounds");
    if (owner == nullptr || owner->number() == nullptr || bounds_value == nullptr) continue;
    const std::optional<std::int64_t> pid = owner->number()->to_int64();
    const std::optional<Rect> bounds = window_server.rect_from_dictionary(*bounds_value);
    if (!pid || !bounds) continue;
    ListedWindow listed;
    // The platform's process identifiers are 32 bits wide.
    listed.owner = static_cast<Pid>(static_cast<std::uint32_t>(*pid));
    if (layer != nullptr && layer->number() != nullptr) listed.layer = layer->number()->to_int64();
    listed.bounds = *bounds;
    windows.push_back(listed);
  }
  return windows;
}

bool rect_contains(const Rect& bounds, Point point) {
  return point.x >= bounds.x && point.x < bounds.x + bounds.width && point.y >= bounds.y &&
         point.y < bounds.y + bounds.height;
}

}  // namespace ombrix::desktop
