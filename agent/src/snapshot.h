#pragma once

// The element references of the latest state command, in "id" order, with its
// number and the frontmost process at that time. The snapshot owns its
// references until the next successful state command replaces it.

#include <cstdint>
#include <optional>
#include <vector>

#include "ports/handle.h"
#include "ports/platform_types.h"
#include "ports/platform_value.h"

namespace ombrix {

// The screenshot of a state: what it shows (the display, or the region asked for), in global
// screen points, and its size in pixels. A pixel (x, y) of it is the point
// shown.x + x * shown.width / width, and likewise down.
struct ScreenshotSpace {
  desktop::Rect shown;
  double width = 0;
  double height = 0;
};

struct Snapshot {
  std::vector<desktop::ElementHandle> elements;
  std::uint64_t number = 0;
  desktop::Pid pid = 0;
  // What `wait` compares with: the digest of the screen the state command read (frontmost
  // application, its window and its listed elements), and how that walk was bounded. Nothing
  // when the command walked no application.
  std::optional<std::uint64_t> digest;
  desktop::Rect walked_area;
  std::uint64_t walked_max_elements = 0;
  // What screenshot coordinates of this state are converted through; nothing without a
  // screenshot.
  std::optional<ScreenshotSpace> screenshot;
};

}  // namespace ombrix
