#pragma once

// Screen capture over X11: the display's pixels from the root window through
// the MIT shared-memory extension (plain XGetImage where it is missing), the
// visible parts of the left-out applications' windows painted over in grey,
// the pointer drawn in when asked for, converted and scaled by libyuv (area
// averaging at ratios other than one half) and encoded with libjpeg-turbo. Completion handlers run
// before the calls return.

#include <X11/Xlib.h>

#include <memory>

#include "adapters/linux_desktop/linux_workspace.h"
#include "adapters/linux_desktop/screen_grabber.h"
#include "adapters/linux_desktop/x_connection.h"
#include "adapters/simulated_mac/capture/rgb_image.h"
#include "ports/screen_capture.h"

namespace ombrix::linux_desktop {

// The grey that stands where a left-out window is.
inline constexpr sim::Rgb kPaintedOver{128, 128, 128};

class LinuxScreenCapture final : public desktop::ScreenCapture {
 public:
  LinuxScreenCapture(XConnection& x, LinuxWorkspace& workspace);
  ~LinuxScreenCapture() override;

  void get_shareable_content(bool exclude_desktop_windows, bool on_screen_windows_only,
                             desktop::ContentCompletion completion) override;
  std::vector<desktop::ShareableDisplay> displays(
      const desktop::ShareableContentHandle& content) override;
  std::vector<desktop::ShareableApplication> applications(
      const desktop::ShareableContentHandle& content) override;
  desktop::ContentFilterHandle create_filter(
      const desktop::CaptureDisplayHandle& display,
      std::span<const desktop::CaptureApplicationHandle> excluded_applications) override;
  void capture_image(const desktop::ContentFilterHandle& filter,
                     const desktop::StreamConfiguration& configuration,
                     desktop::ImageCompletion completion) override;
  std::uint64_t image_width(const desktop::ImageHandle& image) override;
  std::uint64_t image_height(const desktop::ImageHandle& image) override;
  desktop::JpegResult encode_jpeg(const desktop::ImageHandle& image, double quality) override;
  desktop::ImageHandle draw_on_pixels(desktop::ImageHandle image,
                                      const std::function<void(desktop::PixelView)>& draw) override;

 private:
  XConnection& x_;
  LinuxWorkspace& workspace_;
  std::unique_ptr<ScreenGrabber> grabber_;
};

// `source` scaled to `width` x `height`, each target pixel the average of the
// source pixels it covers.
sim::RgbImage scale_by_area(const sim::RgbImage& source, std::size_t width, std::size_t height);

// The server's `pixels` as an RGB picture of `width` x `height`: at half the size each pixel
// is the rounded mean of its four, at other sizes as scale_by_area gives it.
sim::RgbImage rgb_picture(const ServerPixels& pixels, std::size_t width, std::size_t height);

}  // namespace ombrix::linux_desktop
