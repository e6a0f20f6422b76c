#pragma once

// The agent's platform with the native adapters running over the stand-in:
// the C++ adapters for accessibility, the window server, pixels and JPEG encoding call
// the Apple functions, which the simulated Mac answers; the workspace and the
// rest of screen capture are the simulated Mac's own. Set up from the
// environment like the simulated build, so both answer the same scenes.

#include <memory>
#include <string>

#include "adapters/native_mac/native_accessibility.h"
#include "adapters/native_mac/native_window_server.h"
#include "adapters/simulated_mac/simulated_platform.h"
#include "ports/platform.h"

namespace ombrix::standin {

// Screen capture whose pixels go through CoreGraphics' bitmap contexts and
// whose JPEG encoding goes through ImageIO (the native adapter);
// everything else is the simulated capture's.
class NativeJpegCapture final : public desktop::ScreenCapture {
 public:
  explicit NativeJpegCapture(desktop::ScreenCapture& simulated) : simulated_(simulated) {}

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
  desktop::ScreenCapture& simulated_;
};

class NativeOverStandin {
 public:
  // Nothing, with a one-line reason, when the scene or the event log cannot be used.
  static std::unique_ptr<NativeOverStandin> from_environment(std::string* error);

  explicit NativeOverStandin(std::unique_ptr<sim::SimulatedPlatform> simulated);
  ~NativeOverStandin();
  NativeOverStandin(const NativeOverStandin&) = delete;
  NativeOverStandin& operator=(const NativeOverStandin&) = delete;

  desktop::Platform platform();
  sim::SimulatedPlatform& simulated() { return *simulated_; }

  // What is still referenced: platform objects and the simulated Mac's live
  // counters, named; empty when every reference handed out has been released.
  std::string unreleased() const;

 private:
  std::unique_ptr<sim::SimulatedPlatform> simulated_;
  mac::NativeAccessibility accessibility_;
  mac::NativeWindowServer window_server_;
  NativeJpegCapture capture_;
};

}  // namespace ombrix::standin
