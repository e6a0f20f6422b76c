#include "desktop/windows/display_list.h"

#include <algorithm>

#include "desktop/attributes/frame.h"

namespace ombrix::desktop {

namespace {
constexpr std::uint32_t kMaxDisplays = 16;
}  // namespace

std::vector<DisplayInfo> list_displays(WindowServer& window_server) {
  const auto ids = window_server.active_display_list(kMaxDisplays);
  if (!ids) return {};
  const DisplayId main_id = window_server.main_display_id();
  std::vector<DisplayInfo> displays;
  displays.reserve(ids->size());
  for (const DisplayId id : *ids) {
    DisplayInfo display{id, window_server.display_bounds(id), 0, id == main_id};
    const auto pixel_width = window_server.display_mode_pixel_width(id);
    display.pixel_width = pixel_width ? static_cast<double>(*pixel_width) : display.bounds.width;
    displays.push_back(display);
  }
  return displays;
}

Rect displays_extent(WindowServer& window_server) {
  const std::vector<DisplayInfo> displays = list_displays(window_server);
  if (displays.empty()) return {};
  const Rect& first = displays.front().bounds;
  double left = first.x;
  double top = first.y;
  double right = first.x + first.width;
  double bottom = first.y + first.height;
  for (const DisplayInfo& display : displays) {
    const Rect& b = display.bounds;
    left = std::min(left, b.x);
    top = std::min(top, b.y);
    right = std::max(right, b.x + b.width);
    bottom = std::max(bottom, b.y + b.height);
  }
  return Rect{left, top, right - left, bottom - top};
}

json::Value display_json(const DisplayInfo& display) {
  const Rect& b = display.bounds;
  json::Object out;
  out.set("id", display.id);
  out.set("x", round_coordinate(b.x));
  out.set("y", round_coordinate(b.y));
  out.set("width", round_coordinate(b.width));
  out.set("height", round_coordinate(b.height));
  // A non-finite quotient becomes null in JSON.
  out.set("scale", b.width > 0 ? display.pixel_width / b.width : 1.0);
  out.set("main", display.is_main);
  return out;
}

}  // namespace ombrix::desktop
