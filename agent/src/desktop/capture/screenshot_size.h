#pragma once

#include <cstdint>

#include "desktop/windows/display_info.h"

namespace ombrix::desktop {

struct PixelSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;

  bool operator==(const PixelSize&) const = default;
};

// The display's pixel size scaled down (never up) so that its longer side is
// at most `max_edge`.
PixelSize screenshot_size(const DisplayInfo& display, double max_edge);

// The pixel size of `area` (in points, on `display`) at the display's own pixel density,
// scaled down (never up) so that its longer side is at most `max_edge`.
PixelSize screenshot_size(const DisplayInfo& display, const Rect& area, double max_edge);

}  // namespace ombrix::desktop
