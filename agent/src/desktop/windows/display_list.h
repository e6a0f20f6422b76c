#pragma once

#include <vector>

#include "desktop/attributes/frame.h"
#include "desktop/windows/display_info.h"
#include "json/value.h"
#include "ports/window_server.h"

namespace ombrix::desktop {

// The active displays in the window server's order, at most 16; empty when the
// list cannot be read.
std::vector<DisplayInfo> list_displays(WindowServer& window_server);

// The smallest rectangle holding every active display; empty when none is.
Rect displays_extent(WindowServer& window_server);

// {"height","id","main","scale","width","x","y"}; coordinates rounded like frames.
json::Value display_json(const DisplayInfo& display);

}  // namespace ombrix::desktop
