#include "adapters/linux_desktop/linux_screen_capture.h"

#include <X11/extensions/Xfixes.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "adapters/linux_desktop/desktop_windows.h"
#include "adapters/linux_desktop/ref_box.h"
#include "adapters/linux_desktop/screen_grabber.h"
#include "adapters/linux_desktop/x_displays.h"
#include "adapters/simulated_mac/capture/jpeg_encoder.h"

namespace ombrix::linux_desktop {
namespace {

struct Content {
  std::vector<XDisplayArea> displays;
};

struct Filter {
  XDisplayArea display;
  std::vector<desktop::Pid> excluded;
};

struct Clip {
  std::size_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open, image coordinates
};

// `rect` (root coordinates) within an image of `area`.
Clip clip_to(const desktop::Rect& rect, const desktop::Rect& area, const ServerPixels& image) {
  auto clamp = [](double value, std::size_t limit) {
    return static_cast<std::size_t>(std::clamp(value, 0.0, static_cast<double>(limit)));
  };
  return {clamp(rect.x - area.x, image.width), clamp(rect.y - area.y, image.height),
          clamp(rect.x + rect.width - area.x, image.width),
          clamp(rect.y + rect.height - area.y, image.height)};
}

// Paints the visible parts of the excluded processes' windows: front to back,
// a window's pixels not yet covered by a window in front of it.
void paint_over(ServerPixels& image, const desktop::Rect& area,
                const std::vector<DesktopWindow>& windows,
                const std::vector<desktop::Pid>& excluded) {
  std::vector<bool> covered(image.width * image.height, false);
  for (const DesktopWindow& window : windows) {
    const Clip clip = clip_to(window.bounds, area, image);
    const bool paint = std::find(excluded.begin(), excluded.end(), window.pid) != excluded.end();
    for (std::size_t y = clip.y0; y < clip.y1; ++y) {
      for (std::size_t x = clip.x0; x < clip.x1; ++x) {
        const std::size_t index = y * image.width + x;
        if (covered[index]) continue;
        covered[index] = true;
        if (!paint) continue;
        std::uint8_t* pixel = image.data + y * image.stride + x * 4;
        pixel[0] = kPaintedOver.b;
        pixel[1] = kPaintedOver.g;
        pixel[2] = kPaintedOver.r;
      }
    }
  }
}

// Blends the pointer's image (premultiplied ARGB) in at its place.
void draw_pointer(Display* display, ServerPixels& image, const desktop::Rect& area) {
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (!cursor) return;
  const long left = cursor->x - cursor->xhot - static_cast<long>(area.x);
  const long top = cursor->y - cursor->yhot - static_cast<long>(area.y);
  for (long row = 0; row < cursor->height; ++row) {
    for (long column = 0; column < cursor->width; ++column) {
      const long x = left + column;
      const long y = top + row;
      if (x < 0 || y < 0 || x >= static_cast<long>(image.width) ||
          y >= static_cast<long>(image.height)) {
        continue;
      }
      const auto argb = static_cast<std::uint32_t>(cursor->pixels[row * cursor->width + column]);
      const std::uint32_t alpha = argb >> 24;
      std::uint8_t* pixel =
          image.data + static_cast<std::size_t>(y) * image.stride + static_cast<std::size_t>(x) * 4;
      // Blue, green and red, as the cursor's word has them from its low byte up.
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t source = (argb >> (8 * c)) & 0xFF;
        pixel[c] = static_cast<std::uint8_t>(source + pixel[c] * (255 - alpha) / 255);
      }
    }
  }
  XFree(cursor);
}

}  // namespace

// Separable: each target row first sums its source rows into one line (a loop over
// contiguous bytes the compiler vectorises), then each target pixel sums its columns of that
// line; the division is a multiplication by the box's reciprocal.
sim::RgbImage scale_by_area(const sim::RgbImage& source, std::size_t width, std::size_t height) {
  if (width == source.width && height == source.height) return source;
  sim::RgbImage target(width, height);
  if (width == 0 || height == 0 || source.width == 0 || source.height == 0) return target;
  const auto span = [](std::size_t t, std::size_t source_size, std::size_t target_size) {
    const std::size_t first = t * source_size / target_size;
    return std::pair{first, std::max(first + 1, (t + 1) * source_size / target_size)};
  };
  std::vector<std::pair<std::size_t, std::size_t>> columns(width);
  for (std::size_t tx = 0; tx < width; ++tx) columns[tx] = span(tx, source.width, width);
  const std::size_t line_bytes = source.width * 3;
  std::vector<std::uint32_t> line(line_bytes);
  for (std::size_t ty = 0; ty < height; ++ty) {
    const auto [sy0, sy1] = span(ty, source.height, height);
    std::fill(line.begin(), line.end(), 0U);
    for (std::size_t sy = sy0; sy < sy1; ++sy) {
      const std::uint8_t* row = &source.pixels[sy * line_bytes];
      for (std::size_t i = 0; i < line_bytes; ++i) line[i] += row[i];
    }
    std::uint8_t* out = &target.pixels[ty * width * 3];
    // Boxes of a row have one or two sizes: the reciprocal is worked out when the size changes.
    std::uint64_t last_count = 0;
    std::uint64_t reciprocal = 0;
    for (std::size_t tx = 0; tx < width; ++tx, out += 3) {
      const auto [sx0, sx1] = columns[tx];
      std::uint32_t sums[3] = {0, 0, 0};
      for (std::size_t sx = sx0; sx < sx1; ++sx) {
        sums[0] += line[sx * 3];
        sums[1] += line[sx * 3 + 1];
        sums[2] += line[sx * 3 + 2];
      }
      const std::uint64_t count = (sy1 - sy0) * (sx1 - sx0);
      // floor(sum * (2^32 / count + 1) / 2^32) is floor(sum / count) while sum * count < 2^32,
      // which holds for every box under 4096 pixels (sum <= 255 * count).
      if (count < 4096) {
        if (count != last_count) {
          last_count = count;
          reciprocal = (std::uint64_t{1} << 32) / count + 1;
        }
        for (int c = 0; c < 3; ++c)
          out[c] = static_cast<std::uint8_t>((sums[c] * reciprocal) >> 32);
      } else {
        for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(sums[c] / count);
      }
    }
  }
  return target;
}

// libyuv's "ARGB" is the server's layout (blue first in memory) and its "RAW" is red, green
// and blue in that order.
sim::RgbImage rgb_picture(const ServerPixels& pixels, std::size_t width, std::size_t height) {
  const auto to_rgb = [](const std::uint8_t* from, std::size_t stride, std::size_t w,
                         std::size_t h) {
    sim::RgbImage image(w, h);
    libyuv::ARGBToRAW(from, static_cast<int>(stride), image.pixels.data(), static_cast<int>(w * 3),
                      static_cast<int>(w), static_cast<int>(h));
    return image;
  };
  if (width == 0 || height == 0 || pixels.width == 0 || pixels.height == 0) {
    return sim::RgbImage(width, height);
  }
  if (width == pixels.width && height == pixels.height) {
    return to_rgb(pixels.data, pixels.stride, width, height);
  }
  if (pixels.width == 2 * width && pixels.height == 2 * height) {
    // A Retina-like screen at half size, the common case: each pixel the rounded mean of its
    // four, straight from the server's pixels.
    const auto half = std::make_unique_for_overwrite<std::uint8_t[]>(width * height * 4);
    libyuv::ARGBScale(pixels.data, static_cast<int>(pixels.stride), static_cast<int>(pixels.width),
                      static_cast<int>(pixels.height), half.get(), static_cast<int>(width * 4),
                      static_cast<int>(width), static_cast<int>(height), libyuv::kFilterBox);
    return to_rgb(half.get(), width * 4, width, height);
  }
  // libyuv's box filter is bilinear at other ratios: text there would alias.
  return scale_by_area(to_rgb(pixels.data, pixels.stride, pixels.width, pixels.height), width,
                       height);
}

LinuxScreenCapture::LinuxScreenCapture(XConnection& x, LinuxWorkspace& workspace)
    : x_(x), workspace_(workspace), grabber_(std::make_unique<ScreenGrabber>(x)) {}

LinuxScreenCapture::~LinuxScreenCapture() = default;

void LinuxScreenCapture::get_shareable_content(bool, bool, desktop::ContentCompletion completion) {
  completion(box_handle<desktop::ShareableContentHandle>(Content{x_displays(x_)}), std::nullopt);
}

std::vector<desktop::ShareableDisplay> LinuxScreenCapture::displays(
    const desktop::ShareableContentHandle& handle) {
  std::vector<desktop::ShareableDisplay> displays;
  if (const Content* content = unbox<Content>(handle)) {
    for (const XDisplayArea& display : content->displays) {
      displays.push_back({display.id, box_handle<desktop::CaptureDisplayHandle>(display)});
    }
  }
  return displays;
}

// Read when asked for, which a capture with no application to leave out never does.
std::vector<desktop::ShareableApplication> LinuxScreenCapture::applications(
    const desktop::ShareableContentHandle& handle) {
  std::vector<desktop::ShareableApplication> applications;
  if (!unbox<Content>(handle)) return applications;
  for (const desktop::ApplicationHandle& app : workspace_.running_applications()) {
    applications.push_back(
        {workspace_.bundle_identifier(app),
         box_handle<desktop::CaptureApplicationHandle>(workspace_.process_identifier(app))});
  }
  return applications;
}

desktop::ContentFilterHandle LinuxScreenCapture::create_filter(
    const desktop::CaptureDisplayHandle& display,
    std::span<const desktop::CaptureApplicationHandle> excluded_applications) {
  const XDisplayArea* area = unbox<XDisplayArea>(display);
  if (!area) return {};
  Filter filter{*area, {}};
  for (const desktop::CaptureApplicationHandle& app : excluded_applications) {
    if (const desktop::Pid* pid = unbox<desktop::Pid>(app)) filter.excluded.push_back(*pid);
  }
  return box_handle<desktop::ContentFilterHandle>(std::move(filter));
}

void LinuxScreenCapture::capture_image(const desktop::ContentFilterHandle& handle,
                                       const desktop::StreamConfiguration& configuration,
                                       desktop::ImageCompletion completion) {
  const Filter* filter = unbox<Filter>(handle);
  if (!filter) {
    completion({}, desktop::CaptureError{0, "no content filter"});
    return;
  }
  desktop::Rect area = filter->display.bounds;
  if (const std::optional<desktop::Rect>& source = configuration.source_rect) {
    area = desktop::Rect{area.x + source->x, area.y + source->y, source->width, source->height};
  }
  std::optional<ServerPixels> pixels = grabber_->grab(area);
  if (!pixels) {
    completion({}, desktop::CaptureError{0, "The X server gave no image of the screen"});
    return;
  }
  // Listing the windows takes several round trips to the X server per window.
  if (!filter->excluded.empty()) {
    paint_over(*pixels, area, on_screen_windows(x_), filter->excluded);
  }
  if (configuration.shows_cursor) draw_pointer(x_.display(), *pixels, area);
  const std::size_t width = configuration.width ? configuration.width : pixels->width;
  const std::size_t height = configuration.height ? configuration.height : pixels->height;
  completion(box_handle<desktop::ImageHandle>(rgb_picture(*pixels, width, height)), std::nullopt);
}

std::uint64_t LinuxScreenCapture::image_width(const desktop::ImageHandle& image) {
  const sim::RgbImage* pixels = unbox<sim::RgbImage>(image);
  return pixels ? pixels->width : 0;
}

std::uint64_t LinuxScreenCapture::image_height(const desktop::ImageHandle& image) {
  const sim::RgbImage* pixels = unbox<sim::RgbImage>(image);
  return pixels ? pixels->height : 0;
}

desktop::JpegResult LinuxScreenCapture::encode_jpeg(const desktop::ImageHandle& image,
                                                    double quality) {
  const sim::RgbImage* pixels = unbox<sim::RgbImage>(image);
  if (!pixels) return desktop::JpegFailure::kNoDestination;
  std::optional<std::vector<std::uint8_t>> jpeg = sim::encode_jpeg(*pixels, quality);
  if (!jpeg) return desktop::JpegFailure::kFinalizeFailed;
  return std::move(*jpeg);
}

desktop::ImageHandle LinuxScreenCapture::draw_on_pixels(
    desktop::ImageHandle image, const std::function<void(desktop::PixelView)>& draw) {
  const sim::RgbImage* pixels = unbox<sim::RgbImage>(image);
  if (!pixels) return {};
  // The only reference may change its picture: no one else can see it.
  const auto* box = static_cast<const RefBox<sim::RgbImage>*>(image.get());
  if (box->references.load() != 1) image = box_handle<desktop::ImageHandle>(*pixels);
  draw(desktop::PixelView::of(*unbox<sim::RgbImage>(image)));
  return image;
}

}  // namespace ombrix::linux_desktop
