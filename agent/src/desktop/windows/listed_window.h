#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ports/platform_types.h"
#include "ports/platform_value.h"
#include "ports/window_server.h"

namespace ombrix::desktop {

// One window of the window server's on-screen list, as the guards and the screenshot read it.
struct ListedWindow {
  Pid owner = 0;
  // Nothing when the entry gives no integer layer.
  std::optional<std::int64_t> layer;
  Rect bounds;
};

// The on-screen windows (desktop elements left out), front to back, that name an owner and
// bounds; nothing when the window server gives no list.
std::optional<std::vector<ListedWindow>> read_listed_windows(WindowServer& window_server);

// Whether `point` lies in `bounds`, the right and bottom edges left out, as a pixel grid has it.
bool rect_contains(const Rect& bounds, Point point);

}  // namespace ombrix::desktop
