#pragma once

#include <span>

#include "desktop/capture/element_marks.h"
#include "ports/pixel_view.h"

namespace ombrix::desktop {

// What a screenshot shows where a password manager's window would be and the capture could not
// leave it out (the application it excluded by is no longer listed, while its window is).
inline constexpr Rgb kPaintedOver{128, 128, 128};

// Fills every area with kPaintedOver, clipped to the picture.
void paint_over(PixelView image, std::span<const PixelRect> areas);

}  // namespace ombrix::desktop
