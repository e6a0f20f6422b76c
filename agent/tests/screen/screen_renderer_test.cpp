#include "adapters/simulated_mac/capture/screen_renderer.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "adapters/simulated_mac/capture/jpeg_encoder.h"
#include "screenshot_decoding.h"

namespace ombrix::sim {
namespace {

using test::mean_colour;

Rgb pixel(const RgbImage& image, std::size_t x, std::size_t y) {
  const std::uint8_t* p = image.pixels.data() + (y * image.width + x) * 3;
  return {p[0], p[1], p[2]};
}

// A 400 x 200 point display at (1000, 0) drawn at half size (200 x 100 pixels).
ScreenPicture two_windows() {
  ScreenPicture picture;
  picture.display = {1000, 0, 400, 200};
  picture.windows = {
      {7, {1100, 40, 100, 100}, "Front", {}},    // pixels 50..100 x 20..70
      {8, {1000, 0, 300, 200}, "Back", {}},      // pixels 0..150 x 0..100
      {9, {-500, 0, 200, 200}, "Elsewhere", {}}  // another display
  };
  return picture;
}

TEST(ScreenRendererTest, DrawsWindowsInZOrderAtTheRequestedScale) {
  const RgbImage image = render_screen(two_windows(), 200, 100);
  ASSERT_EQ(image.width, 200u);
  ASSERT_EQ(image.height, 100u);
  EXPECT_EQ(pixel(image, 140, 2), window_colour(8)) << "back window's title bar";
  EXPECT_EQ(pixel(image, 140, 90), kWindowBody) << "back window's body";
  EXPECT_EQ(pixel(image, 95, 22), window_colour(7)) << "front title bar drawn over the back window";
  EXPECT_EQ(pixel(image, 75, 60), kWindowBody);
  EXPECT_EQ(pixel(image, 190, 2), desktop_colour(0.02)) << "desktop right of the windows";
}

TEST(ScreenRendererTest, TitlesAreDrawnInsideTheirBar) {
  const RgbImage with_title = render_screen(two_windows(), 400, 200);
  ScreenPicture untitled = two_windows();
  untitled.windows[1].title.clear();
  const RgbImage without_title = render_screen(untitled, 400, 200);
  // Bar of the back window: rows 0..28, left of the front window.
  std::size_t differing = 0;
  for (std::size_t y = 0; y < 28; ++y) {
    for (std::size_t x = 0; x < 100; ++x)
      differing += pixel(with_title, x, y) != pixel(without_title, x, y);
  }
  EXPECT_GT(differing, 50u);
  EXPECT_EQ(pixel(with_title, 50, 150), pixel(without_title, 50, 150)) << "body untouched";
}

// A control shows its edge, face and title inside its window, is cut where its window ends,
// and lies under the windows in front.
TEST(ScreenRendererTest, ControlsAreDrawnInTheirWindowUnderTheWindowsInFront) {
  ScreenPicture picture = two_windows();
  picture.windows[1].controls = {
      {{1010, 150, 60, 30}, "OK"},       // whole: pixels 10..70 x 150..180
      {{1280, 60, 60, 30}, "Cut"},       // past the back window's right edge (1300)
      {{1120, 100, 60, 30}, "Hidden"}};  // under the front window
  const RgbImage image = render_screen(picture, 400, 200);
  const RgbImage plain = render_screen(two_windows(), 400, 200);
  EXPECT_EQ(pixel(image, 10, 165), kControlEdge) << "left edge";
  EXPECT_EQ(pixel(image, 60, 151), kControlFace) << "face";
  EXPECT_EQ(pixel(image, 16, 165), (Rgb{20, 20, 20})) << "the title's first letter";
  EXPECT_EQ(pixel(image, 290, 75), kControlFace) << "the cut control's face";
  EXPECT_EQ(pixel(image, 310, 75), pixel(plain, 310, 75)) << "nothing past its window";
  EXPECT_EQ(pixel(image, 150, 110), pixel(plain, 150, 110)) << "the front window covers it";
}

TEST(ScreenRendererTest, DrawsThePointerOnlyWhenAsked) {
  ScreenPicture picture = two_windows();
  picture.windows.clear();
  picture.pointer = {1200, 100};  // pixel (100, 50) at half size
  const RgbImage plain = render_screen(picture, 200, 100);
  picture.shows_cursor = true;
  const RgbImage with_pointer = render_screen(picture, 200, 100);
  EXPECT_EQ(pixel(plain, 101, 55), desktop_colour(0.55));
  EXPECT_EQ(pixel(with_pointer, 101, 55), (Rgb{0, 0, 0}));
  EXPECT_EQ(pixel(with_pointer, 98, 55), pixel(plain, 98, 55)) << "nothing left of the tip";
}

TEST(ScreenRendererTest, DegenerateInputsNeverDrawOutsideThePicture) {
  ScreenPicture picture = two_windows();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  picture.windows.push_back({1, {kNaN, kNaN, kNaN, kNaN}, "x", {{{kNaN, 0, kInf, 5}, "c"}}});
  picture.windows.push_back({2, {-kInf, -kInf, kInf, kInf}, "y", {{{-kInf, 0, kInf, kInf}, "d"}}});
  picture.shows_cursor = true;
  picture.pointer = {1e300, -1e300};
  EXPECT_EQ(render_screen(picture, 31, 17).pixels.size(), 31u * 17u * 3u);
  EXPECT_TRUE(render_screen(picture, 0, 0).pixels.empty());
  picture.display = {0, 0, 0, 0};
  EXPECT_EQ(render_screen(picture, 8, 8).pixels.size(), 8u * 8u * 3u);
}

TEST(ScreenRendererTest, WindowColoursAreDistinctFromEachOtherAndTheDesktop) {
  std::set<std::tuple<int, int, int>> seen;
  for (std::int64_t number = 0; number < 11; ++number) {
    const Rgb c = window_colour(number);
    EXPECT_TRUE(seen.emplace(c.r, c.g, c.b).second) << number;
    for (double row : {0.0, 0.5, 1.0})
      EXPECT_FALSE(test::near(c, desktop_colour(row), 60)) << number;
  }
  EXPECT_EQ(window_colour(-1), window_colour(10));
}

TEST(JpegEncoderTest, QualityOutsideTheUnitRangeActsAsItsNearestEnd) {
  const std::pair<double, int> cases[] = {
      {0.7, 70},
      {1.0, 100},
      {0.0, 1},
      {0.004, 1},
      {-3.0, 1},
      {7.0, 100},
      {std::numeric_limits<double>::quiet_NaN(), 1},
      {std::numeric_limits<double>::infinity(), 100},
  };
  for (const auto& [quality, setting] : cases)
    EXPECT_EQ(jpeg_quality_setting(quality), setting) << quality;
}

TEST(JpegEncoderTest, EncodesAPictureThatDecodesToTheSameColours) {
  const RgbImage image = render_screen(two_windows(), 200, 100);
  const auto low = encode_jpeg(image, 0.1);
  const auto high = encode_jpeg(image, 0.95);
  ASSERT_TRUE(low && high);
  EXPECT_LT(low->size(), high->size());
  const auto decoded = test::decode_jpeg(*high);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 200u);
  EXPECT_EQ(decoded->height, 100u);
  EXPECT_TRUE(test::near(mean_colour(*decoded, 60, 40, 90, 65), kWindowBody, 8));
  EXPECT_TRUE(test::near(mean_colour(*decoded, 110, 1, 140, 8), window_colour(8), 12));
}

TEST(JpegEncoderTest, RefusesImagesTheFormatCannotHold) {
  EXPECT_FALSE(encode_jpeg(RgbImage(0, 10), 0.7));
  EXPECT_FALSE(encode_jpeg(RgbImage(70000, 1), 0.7));
}

}  // namespace
}  // namespace ombrix::sim
