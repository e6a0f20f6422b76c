#pragma once

// Pixels handed out for drawing in place: 8-bit sRGB, red, green and blue first
// in each pixel (an RGB image's 3 bytes, or a bitmap context's 4 with an
// unused last byte), rows `stride` bytes apart, top row first.

#include <cstddef>
#include <cstdint>

#include "ports/rgb_image.h"

namespace ombrix::desktop {

struct PixelView {
  std::uint8_t* data = nullptr;
  std::size_t width = 0;
  std::size_t height = 0;
  std::size_t stride = 0;           // bytes from one row to the next
  std::size_t bytes_per_pixel = 3;  // 3 or 4

  static PixelView of(RgbImage& image) {
    return {image.pixels.data(), image.width, image.height, image.width * 3, 3};
  }
};

}  // namespace ombrix::desktop
