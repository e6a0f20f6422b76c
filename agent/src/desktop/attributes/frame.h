#pragma once

#include <cstdint>

#include "json/value.h"
#include "ports/platform_value.h"

namespace ombrix::desktop {

// Rounds half away from zero, then saturates to the signed 64-bit range; NaN gives 0.
std::int64_t round_coordinate(double value);

// Every member rounded by round_coordinate, as the answer gives it.
Rect rounded(const Rect& frame);

// {"height","width","x","y"} of the rounded rectangle.
json::Value frame_json(const Rect& frame);

}  // namespace ombrix::desktop
