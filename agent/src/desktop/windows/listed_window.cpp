#include "desktop/windows/listed_window.h"

#include <algorithm>

#include "ports/window_info.h"

namespace ombrix::desktop {

std::optional<std::vector<ListedWindow>> read_listed_windows(WindowServer& window_server) {
  const auto info = window_server.copy_window_info(kWindowListOnScreenNoDesktop, kNullWindowId);
  if (!info || info->array() == nullptr) return std::nullopt;
  return listed_windows_from(window_server, *info->array());
}

std::vector<ListedWindow> listed_windows_from(WindowServer& window_server,
                                              const PlatformArray& info) {
  std::vector<ListedWindow> windows;
  for (const PlatformValue& entry : info) {
    const PlatformDictionary* window = entry.dictionary();
    if (window == nullptr) continue;
    const PlatformValue* owner = window->find(window_info::kOwnerPid);
    const PlatformValue* layer = window->find(window_info::kLayer);
    const PlatformValue* alpha = window->find(window_info::kAlpha);
    const PlatformValue* bounds_value = window->find(window_info::kBounds);
    if (owner == nullptr || owner->number() == nullptr || bounds_value == nullptr) continue;
    const std::optional<std::int64_t> pid = owner->number()->to_int64();
    const std::optional<Rect> bounds = window_server.rect_from_dictionary(*bounds_value);
    if (!pid || !bounds) continue;
    ListedWindow listed;
    // The platform's process identifiers are 32 bits wide.
    listed.owner = static_cast<Pid>(static_cast<std::uint32_t>(*pid));
    if (layer != nullptr && layer->number() != nullptr) listed.layer = layer->number()->to_int64();
    if (alpha != nullptr && alpha->number() != nullptr) listed.alpha = alpha->number()->to_double();
    listed.bounds = *bounds;
    windows.push_back(listed);
  }
  return windows;
}

std::vector<Rect> subtract_rect(const Rect& area, const Rect& cover) {
  const double left = std::max(area.x, cover.x);
  const double top = std::max(area.y, cover.y);
  const double right = std::min(area.x + area.width, cover.x + cover.width);
  const double bottom = std::min(area.y + area.height, cover.y + cover.height);
  if (!(left < right && top < bottom)) return {area};
  std::vector<Rect> pieces;
  const auto keep = [&](double x, double y, double width, double height) {
    if (width > 0 && height > 0) pieces.push_back({x, y, width, height});
  };
  keep(area.x, area.y, area.width, top - area.y);                   // above
  keep(area.x, bottom, area.width, area.y + area.height - bottom);  // below
  keep(area.x, top, left - area.x, bottom - top);                   // left
  keep(right, top, area.x + area.width - right, bottom - top);      // right
  return pieces;
}

}  // namespace ombrix::desktop
