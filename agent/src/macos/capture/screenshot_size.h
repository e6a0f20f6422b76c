#pragma once

#include <cstdint>

#include "macos/windows/display_info.h"

namespace ombrix::macos {

struct PixelSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;

  bool operator==(const PixelSize&) const = default;
};

// The display's pixel size scaled down (never up) so that its longer side is
// at most `max_edge`.
PixelSize screenshot_size(const DisplayInfo& display, double max_edge);

}  // namespace ombrix::macos
