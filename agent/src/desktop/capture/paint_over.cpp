#include "desktop/capture/paint_over.h"

#include <algorithm>

namespace ombrix::desktop {

void paint_over(PixelView image, std::span<const PixelRect> areas) {
  const auto width = static_cast<long>(image.width);
  const auto height = static_cast<long>(image.height);
  for (const PixelRect& area : areas) {
    const long x0 = std::max(area.x0, 0L);
    const long x1 = std::min(area.x1, width);
    for (long y = std::max(area.y0, 0L); y < std::min(area.y1, height); ++y) {
      std::uint8_t* row = image.data + static_cast<std::size_t>(y) * image.stride;
      for (long x = x0; x < x1; ++x) {
        std::uint8_t* pixel = row + static_cast<std::size_t>(x) * image.bytes_per_pixel;
        pixel[0] = kPaintedOver.r;
        pixel[1] = kPaintedOver.g;
        pixel[2] = kPaintedOver.b;
      }
    }
  }
}

}  // namespace ombrix::desktop
