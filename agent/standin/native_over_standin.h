#pragma once

// The agent's platform with the native adapters running over the stand-in:
// the C++ adapters for accessibility, the window server and JPEG encoding call
// the Apple functions, which the simulated Mac answers; the workspace and the
// rest of screen capture are the simulated Mac's own. Set up from the
// environment like the simulated build, so both answer the same scenes.

#include <memory>
#include <string>

#include "mac/native_accessibility.h"
#include "mac/native_window_server.h"
#include "macos/platform.h"
#include "sim/simulated_platform.h"

namespace ombrix::standin {

// Screen capture whose JPEG encoding goes through ImageIO (the native adapter);
// everything else is the simulated capture's.
class NativeJpegCapture final : public macos::ScreenCapture {
 public:
  explicit NativeJpegCapture(macos::ScreenCapture& simulated) : simulated_(simulated) {}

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
  macos::ScreenCapture& simulated_;
};

class NativeOverStandin {
 public:
  // Nothing, with a one-line reason, when the scene or the event log cannot be used.
  static std::unique_ptr<NativeOverStandin> from_environment(std::string* error);

  explicit NativeOverStandin(std::unique_ptr<sim::SimulatedPlatform> simulated);
  ~NativeOverStandin();
  NativeOverStandin(const NativeOverStandin&) = delete;
  NativeOverStandin& operator=(const NativeOverStandin&) = delete;

  macos::Platform platform();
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
