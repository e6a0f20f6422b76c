#pragma once

#include <vector>

#include "json/value.h"
#include "macos/window_server.h"
#include "macos/windows/display_info.h"

namespace ombrix::macos {

// The active displays in the window server's order, at most 16; empty when the
// list cannot be read.
std::vector<DisplayInfo> list_displays(WindowServer& window_server);

// {"height","id","main","scale","width","x","y"}; coordinates rounded like frames.
json::Value display_json(const DisplayInfo& display);

}  // namespace ombrix::macos
