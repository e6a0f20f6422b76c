#include "desktop/capture/element_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "desktop/attributes/frame.h"
#include "desktop/capture/digit_font.h"

namespace ombrix::desktop {
namespace {

bool intersects(const PixelRect& a, const PixelRect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

long to_pixel(double value) {
  if (std::isnan(value)) return 0;
  // Far beyond any picture, and safe to add label sizes to.
  constexpr double kLimit = 1 << 30;
  return std::lround(std::clamp(value, -kLimit, kLimit));
}

// Paints rectangles and rows of pixels onto an image, clipped to it and leaving the kept-clear
// areas alone.
class Canvas {
 public:
  Canvas(PixelView image, std::span<const PixelRect> keep_clear)
      : image_(image), keep_clear_(keep_clear) {}

  bool reaches_kept_clear(const PixelRect& rect) const {
    return std::ranges::any_of(keep_clear_,
                               [&](const PixelRect& clear) { return intersects(rect, clear); });
  }

  void fill(PixelRect rect, Rgb colour) {
    rect.x0 = std::max(rect.x0, 0L);
    rect.y0 = std::max(rect.y0, 0L);
    rect.x1 = std::min(rect.x1, width());
    rect.y1 = std::min(rect.y1, height());
    if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1) return;
    const std::span<const Rgb> line = solid(colour, static_cast<std::size_t>(rect.x1 - rect.x0));
    if (image_.bytes_per_pixel != sizeof(Rgb) || reaches_kept_clear(rect)) {
      for (long y = rect.y0; y < rect.y1; ++y) put_row(rect.x0, y, line);
      return;
    }
    std::uint8_t* pixel = at(rect.x0, rect.y0);
    constexpr std::size_t kSideBytes = kMarkOutlineWidth * sizeof(Rgb);
    if (line.size_bytes() == kSideBytes) {
      // An outline's sides, a copy of a size the compiler knows on every row: no call.
      for (long y = rect.y0; y < rect.y1; ++y, pixel += image_.stride) {
        std::memcpy(pixel, line.data(), kSideBytes);
      }
      return;
    }
    for (long y = rect.y0; y < rect.y1; ++y, pixel += image_.stride) {
      std::memcpy(pixel, line.data(), line.size_bytes());
    }
  }

  // Paints `pixels` from `x`, `y` rightwards.
  void put_row(long x, long y, std::span<const Rgb> pixels) {
    const long end = std::min(x + static_cast<long>(pixels.size()), width());
    const long start = std::max(x, 0L);
    if (y < 0 || y >= height() || start >= end) return;
    const Rgb* from = pixels.data() + (start - x);
    if (reaches_kept_clear({start, y, end, y + 1})) {
      for (long column = start; column < end; ++column, ++from) {
        if (!reaches_kept_clear({column, y, column + 1, y + 1})) paint(at(column, y), *from);
      }
      return;
    }
    std::uint8_t* pixel = at(start, y);
    const auto count = static_cast<std::size_t>(end - start);
    static_assert(sizeof(Rgb) == 3);
    if (image_.bytes_per_pixel == sizeof(Rgb)) {
      // Outlines and labels are many short runs: one copy each, not a store per channel.
      std::memcpy(pixel, from, count * sizeof(Rgb));
      return;
    }
    for (std::size_t i = 0; i < count; ++i, pixel += image_.bytes_per_pixel) paint(pixel, from[i]);
  }

  long width() const { return static_cast<long>(image_.width); }
  long height() const { return static_cast<long>(image_.height); }

 private:
  std::uint8_t* at(long x, long y) const {
    return image_.data + static_cast<std::size_t>(y) * image_.stride +
           static_cast<std::size_t>(x) * image_.bytes_per_pixel;
  }

  static void paint(std::uint8_t* pixel, Rgb colour) {
    pixel[0] = colour.r;
    pixel[1] = colour.g;
    pixel[2] = colour.b;
  }

  // `width` pixels of `colour`, from a row kept for each colour used.
  std::span<const Rgb> solid(Rgb colour, std::size_t width) {
    auto line = std::ranges::find(lines_, colour, [](const auto& each) { return each.front(); });
    if (line == lines_.end()) line = lines_.insert(lines_.end(), std::vector<Rgb>(width, colour));
    if (line->size() < width) line->resize(width, colour);
    return {line->data(), width};
  }

  PixelView image_;
  std::span<const PixelRect> keep_clear_;
  std::vector<std::vector<Rgb>> lines_;
};

void draw_outline(Canvas& canvas, const PixelRect& frame) {
  const long w = kMarkOutlineWidth;
  canvas.fill({frame.x0, frame.y0, frame.x1, frame.y0 + w}, kMarkColour);
  canvas.fill({frame.x0, frame.y1 - w, frame.x1, frame.y1}, kMarkColour);
  canvas.fill({frame.x0, frame.y0, frame.x0 + w, frame.y1}, kMarkColour);
  canvas.fill({frame.x1 - w, frame.y0, frame.x1, frame.y1}, kMarkColour);
}

// A digit's pixels in one row of its label, with the gap after it: the pieces a label's rows
// are put together from.
constexpr long kGlyphAdvance = (kDigitColumns + 1) * kMarkDigitScale;
using GlyphRow = std::array<Rgb, static_cast<std::size_t>(kGlyphAdvance)>;

const GlyphRow& glyph_row(int digit, int font_row) {
  static const auto rows = [] {
    std::array<std::array<GlyphRow, kDigitRows>, 10> made{};
    for (int d = 0; d < 10; ++d) {
      for (int r = 0; r < kDigitRows; ++r) {
        GlyphRow& row = made[static_cast<std::size_t>(d)][static_cast<std::size_t>(r)];
        row.fill(kMarkColour);
        for (int column = 0; column < kDigitColumns; ++column) {
          if (digit_pixel(d, column, r)) {
            std::fill_n(row.begin() + column * kMarkDigitScale, kMarkDigitScale, kMarkDigitColour);
          }
        }
      }
    }
    return made;
  }();
  return rows[static_cast<std::size_t>(digit)][static_cast<std::size_t>(font_row)];
}

// Each row of the label is put together first and then painted in one go, so that every pixel
// is written once.
void draw_label(Canvas& canvas, std::uint64_t number, const PixelRect& label) {
  canvas.fill({label.x0, label.y0, label.x1, label.y0 + kMarkLabelPadding}, kMarkColour);
  canvas.fill({label.x0, label.y1 - kMarkLabelPadding, label.x1, label.y1}, kMarkColour);
  const std::string digits = std::to_string(number);
  constexpr std::size_t kMostDigits = std::numeric_limits<std::uint64_t>::digits10 + 1;
  // Padded with the mark colour, which the digits' rows leave alone.
  std::array<Rgb, 2 * kMarkLabelPadding + kMostDigits * kGlyphAdvance> row;
  const auto width = std::min(static_cast<std::size_t>(label.x1 - label.x0), row.size());
  std::fill_n(row.begin(), width, kMarkColour);
  for (int font_row = 0; font_row < kDigitRows; ++font_row) {
    auto out = row.begin() + kMarkLabelPadding;
    for (const char digit : digits)
      out = std::ranges::copy(glyph_row(digit - '0', font_row), out).out;
    const long top = label.y0 + kMarkLabelPadding + font_row * kMarkDigitScale;
    for (long y = top; y < top + kMarkDigitScale; ++y)
      canvas.put_row(label.x0, y, {row.data(), width});
  }
}

// The label of `size` at a corner of a frame, moved inside the picture where it would stick out.
PixelRect label_at(const PixelRect& size, long x, long y, const Canvas& canvas) {
  x = std::clamp(x, 0L, std::max(canvas.width() - size.x1, 0L));
  y = std::clamp(y, 0L, std::max(canvas.height() - size.y1, 0L));
  return {x, y, x + size.x1, y + size.y1};
}

// The labels placed so far, kept by the picture's square cells they cover, so that
// a corner is compared with the labels near it and not with every one.
class PlacedLabels {
 public:
  PlacedLabels(long width, long height)
      : columns_(std::max(1L, (width + kCell - 1) / kCell)),
        rows_(std::max(1L, (height + kCell - 1) / kCell)),
        cells_(static_cast<std::size_t>(columns_ * rows_)) {}

  bool overlap(const PixelRect& rect) const {
    bool found = false;
    each_cell(rect, [&](std::size_t cell) {
      found = found || std::ranges::any_of(cells_[cell], [&](const PixelRect& placed) {
                return intersects(rect, placed);
              });
    });
    return found;
  }

  void add(const PixelRect& rect) {
    each_cell(rect, [&](std::size_t cell) { cells_[cell].push_back(rect); });
  }

 private:
  static constexpr long kCell = 64;

  // Visits the index of every cell `rect` covers. Cells are clamped to the grid, so two
  // rectangles sharing any point, even outside the picture, share a cell.
  template <typename Visit>
  void each_cell(const PixelRect& rect, Visit&& visit) const {
    const auto cell = [](long pixel, long count) {
      return std::clamp(pixel / kCell, 0L, count - 1);
    };
    for (long row = cell(rect.y0, rows_); row <= cell(rect.y1 - 1, rows_); ++row) {
      for (long column = cell(rect.x0, columns_); column <= cell(rect.x1 - 1, columns_); ++column) {
        visit(static_cast<std::size_t>(row * columns_ + column));
      }
    }
  }

  long columns_;
  long rows_;
  std::vector<std::vector<PixelRect>> cells_;
};

}  // namespace

PixelRect to_pixels(const Rect& area, const Rect& display, std::size_t width, std::size_t height) {
  const double sx = display.width > 0 ? static_cast<double>(width) / display.width : 0;
  const double sy = display.height > 0 ? static_cast<double>(height) / display.height : 0;
  return {to_pixel((area.x - display.x) * sx), to_pixel((area.y - display.y) * sy),
          to_pixel((area.x + area.width - display.x) * sx),
          to_pixel((area.y + area.height - display.y) * sy)};
}

std::vector<ElementMark> element_marks(std::span<const ListedElement> elements, const Rect& display,
                                       std::size_t width, std::size_t height) {
  std::vector<ElementMark> marks;
  marks.reserve(elements.size());
  for (const ListedElement& element : elements) {
    marks.push_back({element.id, to_pixels(rounded(element.frame), display, width, height)});
  }
  return marks;
}

PixelRect label_rect(std::uint64_t number, long x, long y) {
  const long digits = static_cast<long>(std::to_string(number).size());
  const long text_width = digits * (kDigitColumns + 1) * kMarkDigitScale - kMarkDigitScale;
  return {x, y, x + text_width + 2 * kMarkLabelPadding,
          y + kDigitRows * kMarkDigitScale + 2 * kMarkLabelPadding};
}

std::vector<std::uint64_t> draw_marks(PixelView image, std::span<const ElementMark> marks,
                                      std::span<const PixelRect> keep_clear) {
  std::vector<std::uint64_t> unmarked;
  Canvas canvas(image, keep_clear);
  const PixelRect picture{0, 0, canvas.width(), canvas.height()};
  // Every outline first, so that none runs across a label.
  for (const ElementMark& mark : marks) {
    if (intersects(mark.frame, picture)) draw_outline(canvas, mark.frame);
  }
  PlacedLabels labels(canvas.width(), canvas.height());
  for (const ElementMark& mark : marks) {
    const PixelRect& f = mark.frame;
    if (!intersects(f, picture)) {
      unmarked.push_back(mark.number);
      continue;
    }
    const PixelRect size = label_rect(mark.number, 0, 0);
    const std::array corners = {
        label_at(size, f.x0, f.y0, canvas),
        label_at(size, f.x1 - size.x1, f.y0, canvas),
        label_at(size, f.x0, f.y1 - size.y1, canvas),
        label_at(size, f.x1 - size.x1, f.y1 - size.y1, canvas),
    };
    const PixelRect* chosen = nullptr;
    for (const PixelRect& corner : corners) {
      if (canvas.reaches_kept_clear(corner)) continue;
      if (chosen == nullptr) chosen = &corner;  // the fallback: the first corner kept clear of
      if (!labels.overlap(corner)) {
        chosen = &corner;
        break;
      }
    }
    if (chosen == nullptr) {
      unmarked.push_back(mark.number);
      continue;
    }
    draw_label(canvas, mark.number, *chosen);
    labels.add(*chosen);
  }
  return unmarked;
}

}  // namespace ombrix::desktop
