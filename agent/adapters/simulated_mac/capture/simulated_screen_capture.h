#pragma once

// The screen capture of the simulated Mac. It offers the scene's displays and
// running applications, really draws the chosen display (screen_renderer.h)
// at the configured size without the windows of the excluded applications,
// encodes with libjpeg-turbo, and runs completion handlers on a thread of its
// own, late, failing or never as the scene's capture script says. It counts
// the capture objects the agent holds so tests can prove each is released.

#include <atomic>

#include "adapters/simulated_mac/capture/completion_queue.h"
#include "adapters/simulated_mac/simulated_mac.h"
#include "ports/screen_capture.h"

namespace ombrix::sim {

class SimulatedScreenCapture final : public desktop::ScreenCapture {
 public:
  // `mac` must outlive this object; its scene is read at every call.
  explicit SimulatedScreenCapture(SimulatedMac& mac) : mac_(mac) {}

  // Capture objects alive now (content, displays, applications, filters, images).
  long live_objects() const { return live_.load(); }
  // Since start: the screenshots asked for (capture_image), beside the Mac's window-list reads.
  std::uint64_t image_captures() const { return image_captures_.load(); }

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

  // For the CoreGraphics stand-in: an image's pixels (null for an empty handle),
  // and an image taking over `pixels`.
  const desktop::RgbImage* pixels_of(const desktop::ImageHandle& image) const;
  // Whether those pixels are in the display's colour space rather than sRGB.
  bool in_display_space(const desktop::ImageHandle& image) const;
  desktop::ImageHandle create_image(desktop::RgbImage pixels);

 private:
  SimulatedMac& mac_;
  std::atomic<long> live_{0};  // before the queue: pending tasks still hold objects
  std::atomic<std::uint64_t> image_captures_{0};
  CompletionQueue queue_;
};

}  // namespace ombrix::sim
