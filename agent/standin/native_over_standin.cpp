#include "standin/native_over_standin.h"

#include "mac/cf_ref.h"
#include "mac/jpeg_encoding.h"
#include "ombrix/apple/standin/cf_object.h"
#include "standin/simulated_mac_binding.h"

namespace ombrix::standin {

void NativeJpegCapture::get_shareable_content(bool exclude_desktop_windows,
                                              bool on_screen_windows_only,
                                              macos::ContentCompletion completion) {
  simulated_.get_shareable_content(exclude_desktop_windows, on_screen_windows_only,
                                   std::move(completion));
}

std::vector<macos::ShareableDisplay> NativeJpegCapture::displays(
    const macos::ShareableContentHandle& content) {
  return simulated_.displays(content);
}

std::vector<macos::ShareableApplication> NativeJpegCapture::applications(
    const macos::ShareableContentHandle& content) {
  return simulated_.applications(content);
}

macos::ContentFilterHandle NativeJpegCapture::create_filter(
    const macos::CaptureDisplayHandle& display,
    std::span<const macos::CaptureApplicationHandle> excluded_applications) {
  return simulated_.create_filter(display, excluded_applications);
}

void NativeJpegCapture::capture_image(const macos::ContentFilterHandle& filter,
                                      const macos::StreamConfiguration& configuration,
                                      macos::ImageCompletion completion) {
  simulated_.capture_image(filter, configuration, std::move(completion));
}

std::uint64_t NativeJpegCapture::image_width(const macos::ImageHandle& image) {
  return simulated_.image_width(image);
}

std::uint64_t NativeJpegCapture::image_height(const macos::ImageHandle& image) {
  return simulated_.image_height(image);
}

macos::JpegResult NativeJpegCapture::encode_jpeg(const macos::ImageHandle& image, double quality) {
  const auto platform_image = mac::CfRef<CGImageRef>::adopt(image_from_handle(image));
  return mac::encode_jpeg(platform_image.get(), quality);
}

std::unique_ptr<NativeOverStandin> NativeOverStandin::from_environment(std::string* error) {
  std::unique_ptr<sim::SimulatedPlatform> simulated =
      sim::SimulatedPlatform::from_environment(error);
  if (!simulated) return nullptr;
  return std::make_unique<NativeOverStandin>(std::move(simulated));
}

NativeOverStandin::NativeOverStandin(std::unique_ptr<sim::SimulatedPlatform> simulated)
    : simulated_(std::move(simulated)), capture_(simulated_->capture()) {
  bind(simulated_->mac(), simulated_->capture());
}

NativeOverStandin::~NativeOverStandin() {
  unbind();
}

macos::Platform NativeOverStandin::platform() {
  return {accessibility_, window_server_, simulated_->mac(), capture_};
}

std::string NativeOverStandin::unreleased() const {
  std::string report;
  const auto add = [&report](const char* what, long count) {
    if (count == 0) return;
    if (!report.empty()) report += ", ";
    report += std::to_string(count) + " " + what;
  };
  add("platform objects", ombrix_cf_live_objects());
  add("elements", simulated_->mac().live_elements());
  add("applications", simulated_->mac().live_applications());
  add("events", simulated_->mac().live_events());
  add("event sources", simulated_->mac().live_event_sources());
  add("capture objects", simulated_->capture().live_objects());
  return report;
}

}  // namespace ombrix::standin
