#pragma once

// Which X client window an AT-SPI window is. AT-SPI does not say, so the
// client is chosen among the owning process's managed windows: the only one,
// else those titled as the accessible window is, and among those (or among all,
// when no title matches) the one whose frame lies nearest its extents.

#include <X11/Xlib.h>

#include <optional>
#include <span>
#include <string>

#include "ports/platform_value.h"

namespace ombrix::linux_desktop {

struct WindowCandidate {
  Window client = None;
  std::string title;
  desktop::Rect frame;  // decorations included, as the window list gives it
};

std::optional<Window> matching_client(std::span<const WindowCandidate> candidates,
                                      std::string_view title, const desktop::Rect& extents);

}  // namespace ombrix::linux_desktop
