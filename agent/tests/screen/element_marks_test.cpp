#include "desktop/capture/element_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ports/rgb_image.h"

namespace ombrix::desktop {
namespace {

// Where the label of a lone mark on a white picture went: its corner, "none" when it was not
// drawn (then it must be reported), given the areas kept clear.
std::string label_corner(const PixelRect& frame, const std::vector<PixelRect>& keep_clear) {
  RgbImage image(200, 100);
  std::fill(image.pixels.begin(), image.pixels.end(), std::uint8_t{255});
  const ElementMark marks[] = {{1, frame}};
  const std::vector<std::uint64_t> unmarked = draw_marks(PixelView::of(image), marks, keep_clear);
  const PixelRect size = label_rect(1, 0, 0);
  // A label's padding is filled with the mark colour; each corner's is checked at the label's
  // pixel away from the frame's outline.
  const auto filled = [&](long x, long y) {
    const std::uint8_t* p =
        &image
             .pixels[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 3];
    return p[0] == kMarkColour.r && p[1] == kMarkColour.g && p[2] == kMarkColour.b;
  };
  std::string corner = "none";
  if (filled(frame.x0 + size.x1 - 1, frame.y0 + size.y1 - 1)) corner = "top left";
  if (filled(frame.x1 - size.x1, frame.y0 + size.y1 - 1)) corner = "top right";
  if (filled(frame.x0 + size.x1 - 1, frame.y1 - size.y1)) corner = "bottom left";
  EXPECT_EQ(corner == "none", unmarked == std::vector<std::uint64_t>{1}) << corner;
  return corner;
}

TEST(ElementMarks, ALabelTakesTheFirstCornerClearOfPasswordManagers) {
  const PixelRect frame{20, 20, 140, 80};
  const PixelRect size = label_rect(1, 0, 0);
  struct Case {
    const char* name;
    std::vector<PixelRect> keep_clear;
    const char* corner;
  };
  const Case cases[] = {
      {"nothing kept clear", {}, "top left"},
      {"the top-left corner reaches into an area", {{0, 0, 25, 25}}, "top right"},
      // Touching is not reaching: the area starts where the label ends, on either axis.
      {"an area right of the label", {{20 + size.x1, 0, 200, 20 + size.y1}}, "top left"},
      {"an area below the label", {{0, 20 + size.y1, 20 + size.x1, 100}}, "top left"},
      {"one pixel into the label", {{20 + size.x1 - 1, 0, 200, 21}}, "bottom left"},
      {"every corner", {{0, 0, 200, 100}}, "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(label_corner(frame, c.keep_clear), c.corner) << c.name;
  }
}

// A bitmap context's pixels have a fourth, unused byte and rows with room to spare: the marks
// there have the colours of the same marks on packed RGB, and nothing else changes.
TEST(ElementMarks, FourBytePixelsGetTheColoursOfPackedOnes) {
  constexpr std::size_t kWidth = 90, kHeight = 40, kStride = kWidth * 4 + 8;
  const ElementMark marks[] = {{7, {-5, 3, 50, 30}}, {123, {30, 10, 95, 45}}};
  const std::vector<PixelRect> keep_clear = {{60, 0, 70, 40}};
  RgbImage packed(kWidth, kHeight);
  std::fill(packed.pixels.begin(), packed.pixels.end(), std::uint8_t{40});
  std::vector<std::uint8_t> wide(kStride * kHeight, std::uint8_t{40});
  draw_marks(PixelView::of(packed), marks, keep_clear);
  draw_marks({wide.data(), kWidth, kHeight, kStride, 4}, marks, keep_clear);
  for (std::size_t y = 0; y < kHeight; ++y) {
    for (std::size_t x = 0; x < kWidth; ++x) {
      const std::uint8_t* four = &wide[y * kStride + x * 4];
      const std::uint8_t* three = &packed.pixels[(y * kWidth + x) * 3];
      ASSERT_TRUE(std::equal(three, three + 3, four)) << x << "," << y;
      ASSERT_EQ(four[3], 40) << x << "," << y;
    }
    for (std::size_t spare = kWidth * 4; spare < kStride; ++spare) {
      ASSERT_EQ(wide[y * kStride + spare], 40) << y;
    }
  }
}

}  // namespace
}  // namespace ombrix::desktop
