#pragma once

// Drawing on an image's pixels through CoreGraphics: an sRGB bitmap context
// over memory of the agent's (rows of 32-bit RGBX), the image drawn into it,
// the agent's drawing done on that memory, and the context's image.

#include <functional>

#include "ombrix/apple/core_graphics.h"
#include "ports/pixel_view.h"

namespace ombrix::mac {

// One reference to the new image; null when the platform makes no context or image.
CGImageRef draw_on_pixels(CGImageRef image, const std::function<void(desktop::PixelView)>& draw);

}  // namespace ombrix::mac
