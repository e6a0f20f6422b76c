#pragma once

// The screen-capture port over ScreenCaptureKit (shareable content, content
// filter, stream configuration, screenshot manager), with the image's size
// from CoreGraphics and its JPEG from ImageIO. Capture objects are handed out
// as retained Objective-C objects, the image as a retained CGImageRef. Each
// completion block is copied for the call and released when the call returns;
// the framework keeps its own copy for as long as it may still run it, on any
// thread, once or never.

#include "macos/screen_capture.h"

namespace ombrix::mac {

class NativeScreenCapture final : public macos::ScreenCapture {
 public:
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
};

}  // namespace ombrix::mac
