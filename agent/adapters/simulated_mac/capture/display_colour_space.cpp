#include "adapters/simulated_mac/capture/display_colour_space.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ombrix::sim {
namespace {

constexpr double kToward = 0.25;

template <typename Change>
void each_pixel(desktop::RgbImage& image, Change change) {
  for (std::size_t at = 0; at + 2 < image.pixels.size(); at += 3) {
    std::uint8_t* pixel = image.pixels.data() + at;
    const double luma = 0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2];
    for (int channel = 0; channel < 3; ++channel) {
      const double value = std::clamp(std::round(change(pixel[channel], luma)), 0.0, 255.0);
      pixel[channel] = static_cast<std::uint8_t>(value);
    }
  }
}

}  // namespace

void srgb_to_display_space(desktop::RgbImage& image) {
  each_pixel(image, [](double value, double luma) { return value + (luma - value) * kToward; });
}

void display_space_to_srgb(desktop::RgbImage& image) {
  each_pixel(image,
             [](double value, double luma) { return (value - luma * kToward) / (1 - kToward); });
}

}  // namespace ombrix::sim
