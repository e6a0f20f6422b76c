#pragma once

#include <cstdint>

#include "json/value.h"
#include "ports/platform_value.h"

namespace ombrix::desktop {

// Rounds half away from zero, then saturates to the signed 64-bit range; NaN gives 0.
std::int64_t round_coordinate(double value);

// {"height","width","x","y"}, every member rounded by round_coordinate.
json::Value frame_json(const Rect& frame);

}  // namespace ombrix::desktop
