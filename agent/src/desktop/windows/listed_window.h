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
  // kCGWindowAlpha; 1 (opaque) when the entry gives none.
  double alpha = 1;
};

// The on-screen windows (desktop elements left out), front to back, that name an owner and
// bounds; nothing when the window server gives no list.
std::optional<std::vector<ListedWindow>> read_listed_windows(WindowServer& window_server);
// The same, of a list already read.
std::vector<ListedWindow> listed_windows_from(WindowServer& window_server,
                                              const PlatformArray& info);

// What of `area` lies outside `cover`: `area` itself when they do not overlap, else up to
// four rectangles.
std::vector<Rect> subtract_rect(const Rect& area, const Rect& cover);

}  // namespace ombrix::desktop
