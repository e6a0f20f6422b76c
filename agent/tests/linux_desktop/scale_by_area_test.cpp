// clang-format off
// gtest comes before the X11 headers, whose None macro breaks it.
#include <gtest/gtest.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "adapters/linux_desktop/linux_screen_capture.h"

namespace ombrix::linux_desktop {
namespace {

sim::RgbImage filled(std::size_t width, std::size_t height, auto colour_at) {
  sim::RgbImage image(width, height);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const sim::Rgb c = colour_at(x, y);
      image.pixels[(y * width + x) * 3] = c.r;
      image.pixels[(y * width + x) * 3 + 1] = c.g;
      image.pixels[(y * width + x) * 3 + 2] = c.b;
    }
  }
  return image;
}

sim::Rgb at(const sim::RgbImage& image, std::size_t x, std::size_t y) {
  const std::uint8_t* p = &image.pixels[(y * image.width + x) * 3];
  return {p[0], p[1], p[2]};
}

TEST(ScaleByAreaTest, EachPixelAveragesWhatItCovers) {
  // Alternating black and white columns average to grey at half the width.
  const sim::RgbImage stripes = filled(8, 4, [](std::size_t x, std::size_t) {
    return x % 2 ? sim::Rgb{255, 255, 255} : sim::Rgb{0, 0, 0};
  });
  const sim::RgbImage half = scale_by_area(stripes, 4, 2);
  ASSERT_EQ(half.width, 4U);
  ASSERT_EQ(half.height, 2U);
  for (std::size_t x = 0; x < 4; ++x) EXPECT_EQ(at(half, x, 1), (sim::Rgb{127, 127, 127}));
}

TEST(ScaleByAreaTest, SizesThatDoNotDivideKeepEdgesAndEnlargingRepeats) {
  const sim::RgbImage halves = filled(5, 3, [](std::size_t x, std::size_t) {
    return x < 3 ? sim::Rgb{200, 10, 10} : sim::Rgb{10, 10, 200};
  });
  const sim::RgbImage small = scale_by_area(halves, 2, 1);
  EXPECT_EQ(at(small, 0, 0), (sim::Rgb{200, 10, 10}));
  EXPECT_EQ(at(small, 1, 0).b, 136);  // one red and two blue columns
  const sim::RgbImage large = scale_by_area(halves, 10, 6);
  EXPECT_EQ(at(large, 0, 5), (sim::Rgb{200, 10, 10}));
  EXPECT_EQ(at(large, 9, 0), (sim::Rgb{10, 10, 200}));
  EXPECT_EQ(scale_by_area(halves, 5, 3).pixels, halves.pixels);
}

// Every target pixel is the rounded-down average of the source pixels its box covers, for
// sizes that divide, that do not, and that enlarge in one direction only.
TEST(ScaleByAreaTest, EveryPixelIsItsBoxsAverage) {
  std::uint32_t seed = 12345;
  const sim::RgbImage noise = filled(38, 24, [&](std::size_t, std::size_t) {
    const auto next = [&] {
      seed = seed * 1103515245U + 12345U;
      return static_cast<std::uint8_t>(seed >> 24);
    };
    return sim::Rgb{next(), next(), next()};
  });
  const std::pair<std::size_t, std::size_t> sizes[] = {{1, 1},   {5, 4},  {18, 11}, {36, 22},
                                                       {37, 11}, {50, 7}, {74, 46}};
  for (const auto& [width, height] : sizes) {
    const sim::RgbImage scaled = scale_by_area(noise, width, height);
    for (std::size_t ty = 0; ty < height; ++ty) {
      const std::size_t y0 = ty * 24 / height, y1 = std::max(y0 + 1, (ty + 1) * 24 / height);
      for (std::size_t tx = 0; tx < width; ++tx) {
        const std::size_t x0 = tx * 38 / width, x1 = std::max(x0 + 1, (tx + 1) * 38 / width);
        unsigned sums[3] = {0, 0, 0};
        for (std::size_t y = y0; y < y1; ++y) {
          for (std::size_t x = x0; x < x1; ++x) {
            const sim::Rgb c = at(noise, x, y);
            sums[0] += c.r;
            sums[1] += c.g;
            sums[2] += c.b;
          }
        }
        const auto count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
        const sim::Rgb expected{static_cast<std::uint8_t>(sums[0] / count),
                                static_cast<std::uint8_t>(sums[1] / count),
                                static_cast<std::uint8_t>(sums[2] / count)};
        ASSERT_EQ(at(scaled, tx, ty), expected)
            << width << "x" << height << " at " << tx << "," << ty;
      }
    }
  }
}

// The server's pixels (blue first, a spare byte, rows with room to spare) become red, green and
// blue: unchanged at their own size, each the mean of its four at half the size (rounded, within
// one of the exact mean), and as scale_by_area averages them at any other size.
TEST(ScaleByAreaTest, ServerPixelsBecomeTheRgbPicture) {
  constexpr std::size_t kWidth = 38, kHeight = 24, kStride = kWidth * 4 + 12;
  std::uint32_t seed = 777;
  std::vector<std::uint8_t> server(kStride * kHeight);
  for (std::uint8_t& byte : server) {
    seed = seed * 1103515245U + 12345U;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  const ServerPixels pixels{server.data(), kWidth, kHeight, kStride};
  const auto server_at = [&](std::size_t x, std::size_t y) {
    const std::uint8_t* p = &server[y * kStride + x * 4];
    return sim::Rgb{p[2], p[1], p[0]};
  };
  const sim::RgbImage same = rgb_picture(pixels, kWidth, kHeight);
  ASSERT_EQ(same.width, kWidth);
  for (std::size_t y = 0; y < kHeight; ++y) {
    for (std::size_t x = 0; x < kWidth; ++x) ASSERT_EQ(at(same, x, y), server_at(x, y)) << x << y;
  }
  const sim::RgbImage half = rgb_picture(pixels, kWidth / 2, kHeight / 2);
  ASSERT_EQ(half.height, kHeight / 2);
  for (std::size_t y = 0; y < kHeight / 2; ++y) {
    for (std::size_t x = 0; x < kWidth / 2; ++x) {
      const sim::Rgb got = at(half, x, y);
      const sim::Rgb four[] = {server_at(2 * x, 2 * y), server_at(2 * x + 1, 2 * y),
                               server_at(2 * x, 2 * y + 1), server_at(2 * x + 1, 2 * y + 1)};
      const auto near_mean = [&](std::uint8_t value, auto channel) {
        int sum = 0;
        for (const sim::Rgb& c : four) sum += c.*channel;
        return std::abs(4 * value - sum) <= 4;
      };
      ASSERT_TRUE(near_mean(got.r, &sim::Rgb::r) && near_mean(got.g, &sim::Rgb::g) &&
                  near_mean(got.b, &sim::Rgb::b))
          << x << "," << y;
    }
  }
  for (const auto& [width, height] : {std::pair<std::size_t, std::size_t>{12, 8}, {25, 13}}) {
    EXPECT_EQ(rgb_picture(pixels, width, height).pixels, scale_by_area(same, width, height).pixels)
        << width << "x" << height;
  }
}

}  // namespace
}  // namespace ombrix::linux_desktop
