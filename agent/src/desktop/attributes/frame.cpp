#include "desktop/attributes/frame.h"

#include <cmath>
#include <limits>

namespace ombrix::desktop {

std::int64_t round_coordinate(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  constexpr double kTwoToThe63 = 9223372036854775808.0;
  const double rounded = std::round(value);
  if (rounded >= kTwoToThe63) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -kTwoToThe63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

Rect rounded(const Rect& frame) {
  const auto round = [](double value) { return static_cast<double>(round_coordinate(value)); };
  return {round(frame.x), round(frame.y), round(frame.width), round(frame.height)};
}

json::Value frame_json(const Rect& frame) {
  json::Object object;
  object.reserve(4);
  // In key order, so that each member is appended.
  object.set("height", round_coordinate(frame.height));
  object.set("width", round_coordinate(frame.width));
  object.set("x", round_coordinate(frame.x));
  object.set("y", round_coordinate(frame.y));
  return object;
}

}  // namespace ombrix::desktop
