#include "adapters/simulated_mac/capture/screen_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace ombrix::sim {
namespace {

constexpr Rgb kPalette[] = {
    {220, 50, 47},  {50, 180, 60}, {240, 200, 40}, {211, 54, 130},  {203, 75, 22},   {0, 200, 200},
    {130, 40, 160}, {133, 153, 0}, {140, 80, 30},  {255, 130, 180}, {150, 150, 150},
};
constexpr Rgb kDesktopTop{30, 60, 120};
constexpr Rgb kDesktopBottom{10, 20, 60};
constexpr Rgb kGlyph{20, 20, 20};
constexpr Rgb kPointerFill{0, 0, 0};
constexpr Rgb kPointerEdge{255, 255, 255};

constexpr double kGlyphWidth = 7;
constexpr double kGlyphAdvance = 9;
constexpr double kGlyphInset = 12;
constexpr double kControlTextInset = 4;
constexpr double kPointerWidth = 12;
constexpr double kPointerHeight = 18;

std::uint8_t mix(std::uint8_t a, std::uint8_t b, double t) {
  return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

// Maps display points to pixel rows and columns, clipping to the picture.
class Canvas {
 public:
  Canvas(const desktop::Rect& display, RgbImage& image)
      : display_(display),
        image_(image),
        sx_(static_cast<double>(image.width) / display.width),
        sy_(static_cast<double>(image.height) / display.height) {}

  void fill(const desktop::Rect& r, Rgb colour) {
    const std::size_t x0 = column(r.x), x1 = column(r.x + r.width);
    const std::size_t y0 = row(r.y), y1 = row(r.y + r.height);
    for (std::size_t y = y0; y < y1; ++y) fill_span(y, x0, x1, colour);
  }

  // A left-aligned arrow whose tip is at `tip`; each row widens towards the bottom.
  void arrow(desktop::Point tip, double width, double height, Rgb colour) {
    const std::size_t y0 = row(tip.y), y1 = row(tip.y + height);
    for (std::size_t y = y0; y < y1; ++y) {
      const double depth = (static_cast<double>(y) + 0.5) / sy_ + display_.y - tip.y;
      fill_span(y, column(tip.x), column(tip.x + width * depth / height), colour);
    }
  }

 private:
  static std::size_t clip(double pixel, std::size_t limit) {
    if (!(pixel > 0)) return 0;
    if (pixel >= static_cast<double>(limit)) return limit;
    return static_cast<std::size_t>(std::lround(pixel));
  }
  std::size_t column(double x) const { return clip((x - display_.x) * sx_, image_.width); }
  std::size_t row(double y) const { return clip((y - display_.y) * sy_, image_.height); }

  void fill_span(std::size_t y, std::size_t x0, std::size_t x1, Rgb colour) {
    std::uint8_t* p = image_.pixels.data() + (y * image_.width + x0) * 3;
    for (std::size_t x = x0; x < x1; ++x, p += 3) {
      p[0] = colour.r;
      p[1] = colour.g;
      p[2] = colour.b;
    }
  }

  desktop::Rect display_;
  RgbImage& image_;
  double sx_;
  double sy_;
};

void draw_desktop(RgbImage& image) {
  for (std::size_t y = 0; y < image.height; ++y) {
    const Rgb colour = desktop_colour(static_cast<double>(y) / static_cast<double>(image.height));
    std::uint8_t* line = image.pixels.data() + y * image.width * 3;
    for (std::size_t x = 0; x < image.width; ++x) {
      line[x * 3] = colour.r;
      line[x * 3 + 1] = colour.g;
      line[x * 3 + 2] = colour.b;
    }
  }
}

// `text` as a row of blocks, one per visible character, within `line` less `inset` at
// either end, centred on the line's height.
void draw_text(Canvas& canvas, const desktop::Rect& line, const std::string& text, double inset) {
  double x = line.x + inset;
  for (const char c : text) {
    if (x + kGlyphWidth > line.x + line.width - inset) break;
    if (c != ' ') {
      // Letters of different codes get different heights, so titles look unlike.
      const double height = std::min(8.0 + (static_cast<unsigned char>(c) % 5), line.height);
      canvas.fill({x, line.y + (line.height - height) / 2, kGlyphWidth, height}, kGlyph);
    }
    x += kGlyphAdvance;
  }
}

std::optional<desktop::Rect> intersection(const desktop::Rect& a, const desktop::Rect& b) {
  const double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const double x1 = std::min(a.x + a.width, b.x + b.width);
  const double y1 = std::min(a.y + a.height, b.y + b.height);
  if (!(x1 > x0 && y1 > y0)) return std::nullopt;
  return desktop::Rect{x0, y0, x1 - x0, y1 - y0};
}

void draw_control(Canvas& canvas, const RenderedControl& control, const desktop::Rect& window) {
  const desktop::Rect& b = control.bounds;
  const auto shown = intersection(b, window);
  if (!shown) return;
  canvas.fill(*shown, kControlEdge);
  const desktop::Rect face{b.x + 1, b.y + 1, b.width - 2, b.height - 2};
  if (const auto face_shown = intersection(face, *shown)) canvas.fill(*face_shown, kControlFace);
  // Only a whole control shows its title; one the window cuts shows its face alone.
  if (b.x >= window.x && b.y >= window.y && b.x + b.width <= window.x + window.width &&
      b.y + b.height <= window.y + window.height) {
    draw_text(canvas, face, control.title, kControlTextInset);
  }
}

}  // namespace

Rgb window_colour(std::int64_t number) {
  constexpr auto count = static_cast<std::int64_t>(std::size(kPalette));
  return kPalette[static_cast<std::size_t>((number % count + count) % count)];
}

Rgb desktop_colour(double row) {
  return {mix(kDesktopTop.r, kDesktopBottom.r, row), mix(kDesktopTop.g, kDesktopBottom.g, row),
          mix(kDesktopTop.b, kDesktopBottom.b, row)};
}

RgbImage render_screen(const ScreenPicture& picture, std::size_t width, std::size_t height) {
  RgbImage image(width, height);
  if (width == 0 || height == 0) return image;
  draw_desktop(image);
  Canvas canvas(picture.display, image);
  for (auto it = picture.windows.rbegin(); it != picture.windows.rend(); ++it) {
    const desktop::Rect& b = it->bounds;
    canvas.fill(b, kWindowBody);
    canvas.fill({b.x, b.y, b.width, std::min(kTitleBarHeight, b.height)},
                window_colour(it->number));
    draw_text(canvas, {b.x, b.y, b.width, kTitleBarHeight}, it->title, kGlyphInset);
    for (const RenderedControl& control : it->controls) draw_control(canvas, control, b);
  }
  if (picture.shows_cursor) {
    canvas.arrow(picture.pointer, kPointerWidth + 2, kPointerHeight + 2, kPointerEdge);
    canvas.arrow({picture.pointer.x + 1, picture.pointer.y + 2}, kPointerWidth - 2,
                 kPointerHeight - 3, kPointerFill);
  }
  return image;
}

}  // namespace ombrix::sim
