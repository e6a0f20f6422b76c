#pragma once

// Marks on a screenshot: for each listed element its frame's outline and its
// number in a small filled label, drawn on the scaled pixels so that labels
// keep one size at any maxEdge. Magenta with white digits reads on light
// and on dark content.
//
// Label placement: each element, in number order, takes the first corner of
// its frame (inside it: top left, top right, bottom left, bottom right) where
// its label overlaps no label placed before; when every corner is taken, the
// top left. Labels are moved inside the picture where a frame reaches past its
// edge. Nothing is drawn on an area kept clear (a password manager's): outline
// pixels there are skipped, and a corner whose label would reach into one is
// never taken.

#include <cstdint>
#include <span>
#include <vector>

#include "desktop/ax/element_collection.h"
#include "ports/pixel_view.h"
#include "ports/platform_value.h"

namespace ombrix::desktop {

inline constexpr Rgb kMarkColour{230, 0, 126};
inline constexpr Rgb kMarkDigitColour{255, 255, 255};
inline constexpr long kMarkOutlineWidth = 2;
inline constexpr long kMarkDigitScale = 2;  // screen pixels per font pixel
inline constexpr long kMarkLabelPadding = 2;

// A rectangle of pixels, [x0, x1) x [y0, y1).
struct PixelRect {
  long x0 = 0;
  long y0 = 0;
  long x1 = 0;
  long y1 = 0;
  bool operator==(const PixelRect&) const = default;
};

struct ElementMark {
  std::uint64_t number = 0;
  PixelRect frame;
};

// Where `area` (global points) lies on a picture of `display` that is
// `width` x `height` pixels.
PixelRect to_pixels(const Rect& area, const Rect& display, std::size_t width, std::size_t height);

// The marks of the listed elements on such a picture: each one's number at its frame as the
// answer gives it (rounded).
std::vector<ElementMark> element_marks(std::span<const ListedElement> elements, const Rect& display,
                                       std::size_t width, std::size_t height);

// The label of `number` when its top-left corner is at `x`, `y`.
PixelRect label_rect(std::uint64_t number, long x, long y);

// Draws every mark onto `image`, nothing inside `keep_clear`; gives the numbers, in order,
// of the marks whose label it could not draw (every corner reaches into a kept-clear area,
// or the frame lies outside the picture).
std::vector<std::uint64_t> draw_marks(PixelView image, std::span<const ElementMark> marks,
                                      std::span<const PixelRect> keep_clear);

}  // namespace ombrix::desktop
