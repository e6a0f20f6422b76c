#pragma once

// Screen capture over X11: the display's pixels from the root window through
// the MIT shared-memory extension (plain XGetImage where it is missing), the
// visible parts of the left-out applications' windows painted over in grey,
// the pointer drawn in when asked for, scaled by area averaging and encoded
// with libjpeg-turbo. Completion handlers run before the calls return.

#include <X11/Xlib.h>

#include <memory>

#include "linux/linux_workspace.h"
#include "linux/x_connection.h"
#include "macos/screen_capture.h"
#include "sim/capture/rgb_image.h"

namespace ombrix::linux_desktop {

// The grey that stands where a left-out window is.
inline constexpr sim::Rgb kPaintedOver{128, 128, 128};

class ScreenGrabber;

class LinuxScreenCapture final : public macos::ScreenCapture {
 public:
  LinuxScreenCapture(XConnection& x, LinuxWorkspace& workspace);
  ~LinuxScreenCapture() override;

  void get_shareable_content(bool exclude_desktop_windows, bool on_screen_windows_only,
                             macos::ContentCompletion completion) override;
  std::vector<macos::ShareableDisplay> displays(
      const macos::ShareableContentHandle& content) override;
  std::vector<macos::ShareableApplication> applications(
      const macos::ShareableContentHandle& content) override;
  macos::ContentFilterHandle create_filter(
      const macos::CaptureDisplayHandle& display,
      std::span<const macos::CaptureApplicationHandle> excluded_applications) override;
  void capture_image(const macos::ContentFilterHandle& filter,
                     const macos::StreamConfiguration& configuration,
                     macos::ImageCompletion completion) override;
  std::uint64_t image_width(const macos::ImageHandle& image) override;
  std::uint64_t image_height(const macos::ImageHandle& image) override;
  macos::JpegResult encode_jpeg(const macos::ImageHandle& image, double quality) override;

 private:
  XConnection& x_;
  LinuxWorkspace& workspace_;
  std::unique_ptr<ScreenGrabber> grabber_;
};

// `source` scaled to `width` x `height`, each target pixel the average of the
// source pixels it covers.
sim::RgbImage scale_by_area(const sim::RgbImage& source, std::size_t width, std::size_t height);

}  // namespace ombrix::linux_desktop
