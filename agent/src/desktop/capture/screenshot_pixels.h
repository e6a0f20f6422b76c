#pragma once

// Coordinates in the pixels of a state's screenshot, as a model reads them off the picture it
// was given, converted to the global screen points the actions post at.

#include <cstdint>

#include "ports/platform_types.h"
#include "protocol/agent_error.h"
#include "snapshot.h"

namespace ombrix::desktop {

// The point at pixel (x, y) of the screenshot of the state numbered `screenshot`: the origin of
// what it shows (the display, or the state's region) plus the pixel scaled by that size over
// the picture's, on each axis. Only the
// latest state's screenshot can be named (`stale` otherwise), and only a state that took one
// (`not_found`). Pixels outside the picture convert as well, beyond the display's edge.
Result<Point> point_at_pixel(const Snapshot& snapshot, std::int64_t screenshot, double x, double y);

}  // namespace ombrix::desktop
