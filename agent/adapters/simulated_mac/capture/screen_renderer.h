#pragma once

// Draws what a display shows: the desktop, the windows in z-order, each with a
// title bar in a colour of its own and the controls its content shows, and the
// pointer. Each window's colour
// depends only on its window number, so a test can look for it in a picture.

#include <cstdint>
#include <string>
#include <vector>

#include "adapters/simulated_mac/capture/rgb_image.h"
#include "ports/platform_value.h"

namespace ombrix::sim {

// A control a window's content shows: a white face with a grey edge and its title.
struct RenderedControl {
  desktop::Rect bounds;  // global points
  std::string title;
};

struct RenderedWindow {
  std::int64_t number = 0;
  desktop::Rect bounds;  // global points
  std::string title;
  std::vector<RenderedControl> controls;  // drawn over the body, clipped to the window
};

struct ScreenPicture {
  desktop::Rect display;                // the display's bounds in points
  std::vector<RenderedWindow> windows;  // front to back
  bool shows_cursor = false;
  desktop::Point pointer;
};

// Title-bar colour of a window; neighbouring numbers differ clearly and none
// is close to the desktop's blue.
Rgb window_colour(std::int64_t number);
// The desktop at a given row, from 0 (top) to 1 (bottom).
Rgb desktop_colour(double row);
// Window bodies are this light grey.
inline constexpr Rgb kWindowBody{236, 236, 236};
// Controls' faces and edges.
inline constexpr Rgb kControlFace{252, 252, 252};
inline constexpr Rgb kControlEdge{150, 150, 150};
// The title bar's height in points.
inline constexpr double kTitleBarHeight = 28;

// The picture scaled to `width` by `height` pixels.
RgbImage render_screen(const ScreenPicture& picture, std::size_t width, std::size_t height);

}  // namespace ombrix::sim
