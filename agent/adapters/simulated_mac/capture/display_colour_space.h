#pragma once

// The numbers a wide-gamut display's colour space (Display P3) gives the simulated Mac's sRGB
// colours, and back: the same colour in a wider gamut has less saturated numbers. The model
// keeps each pixel's luma and moves its channels a quarter of the way towards it, which a
// colour-managed draw into an sRGB context undoes.

#include "ports/rgb_image.h"

namespace ombrix::sim {

void srgb_to_display_space(desktop::RgbImage& image);
void display_space_to_srgb(desktop::RgbImage& image);

}  // namespace ombrix::sim
