#pragma once

// The screen capture of the simulated Mac. It offers the scene's displays and
// running applications, really draws the chosen display (screen_renderer.h)
// at the configured size without the windows of the excluded applications,
// encodes with libjpeg-turbo, and runs completion handlers on a thread of its
// own, late, failing or never as the scene's capture script says. It counts
// the capture objects the agent holds so tests can prove each is released.

#include <atomic>

#include "macos/screen_capture.h"
#include "sim/capture/completion_queue.h"
#include "sim/simulated_mac.h"

namespace ombrix::sim {

class SimulatedScreenCapture final : public macos::ScreenCapture {
 public:
  // `mac` must outlive this object; its scene is read at every call.
  explicit SimulatedScreenCapture(SimulatedMac& mac) : mac_(mac) {}

  // Capture objects alive now (content, displays, applications, filters, images).
  long live_objects() const { return live_.load(); }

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
  SimulatedMac& mac_;
  std::atomic<long> live_{0};  // before the queue: pending tasks still hold objects
  CompletionQueue queue_;
};

}  // namespace ombrix::sim
