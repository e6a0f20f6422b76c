#include "desktop/capture/screenshot_size.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ombrix::desktop {
namespace {

// Half away from zero; NaN and negatives give 0, overflow the largest value.
std::uint64_t round_to_unsigned(double value) {
  const double rounded = std::round(value);
  if (!(rounded > 0)) return 0;
  // 2^64 is exactly representable; anything at or above it does not fit.
  if (rounded >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(rounded);
}

}  // namespace

PixelSize screenshot_size(const DisplayInfo& display, double max_edge) {
  return screenshot_size(display, display.bounds, max_edge);
}

PixelSize screenshot_size(const DisplayInfo& display, const Rect& area, double max_edge) {
  const double width = display.bounds.width;
  const double factor = width > 0 ? display.pixel_width / width : 1.0;
  const double pw = area.width * factor;
  const double ph = area.height * factor;
  const double longest = std::isnan(pw) ? ph : std::isnan(ph) ? pw : std::max(pw, ph);
  double ratio = max_edge / longest;
  ratio = std::isnan(ratio) ? 1.0 : std::min(ratio, 1.0);
  return {round_to_unsigned(pw * ratio), round_to_unsigned(ratio * ph)};
}

}  // namespace ombrix::desktop
