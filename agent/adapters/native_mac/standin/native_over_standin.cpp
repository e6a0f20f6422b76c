#include "adapters/native_mac/standin/native_over_standin.h"

#include "adapters/native_mac/cf_ref.h"
#include "adapters/native_mac/image_pixels.h"
#include "adapters/native_mac/jpeg_encoding.h"
#include "adapters/native_mac/standin/simulated_mac_binding.h"
#include "adapters/native_mac/standin/standin_objects.h"
#include "ombrix/apple/standin/cf_object.h"

namespace ombrix::standin {

void NativeJpegCapture::get_shareable_content(bool exclude_desktop_windows,
                                              bool on_screen_windows_only,
                                              desktop::ContentCompletion completion) {
  simulated_.get_shareable_content(exclude_desktop_windows, on_screen_windows_only,
                                   std::move(completion));
}

std::vector<desktop::ShareableDisplay> NativeJpegCapture::displays(
    const desktop::ShareableContentHandle& content) {
  return simulated_.displays(content);
}

std::vector<desktop::ShareableApplication> NativeJpegCapture::applications(
    const desktop::ShareableContentHandle& content) {
  return simulated_.applications(content);
}

desktop::ContentFilterHandle NativeJpegCapture::create_filter(
    const desktop::CaptureDisplayHandle& display,
    std::span<const desktop::CaptureApplicationHandle> excluded_applications) {
  return simulated_.create_filter(display, excluded_applications);
}

void NativeJpegCapture::capture_image(const desktop::ContentFilterHandle& filter,
                                      const desktop::StreamConfiguration& configuration,
                                      desktop::ImageCompletion completion) {
  simulated_.capture_image(filter, configuration, std::move(completion));
}

std::uint64_t NativeJpegCapture::image_width(const desktop::ImageHandle& image) {
  return simulated_.image_width(image);
}

std::uint64_t NativeJpegCapture::image_height(const desktop::ImageHandle& image) {
  return simulated_.image_height(image);
}

desktop::JpegResult NativeJpegCapture::encode_jpeg(const desktop::ImageHandle& image,
                                                   double quality) {
  const auto platform_image = mac::CfRef<CGImageRef>::adopt(image_from_handle(image));
  return mac::encode_jpeg(platform_image.get(), quality);
}

desktop::ImageHandle NativeJpegCapture::draw_on_pixels(
    desktop::ImageHandle image, const std::function<void(desktop::PixelView)>& draw) {
  const auto platform_image = mac::CfRef<CGImageRef>::adopt(image_from_handle(image));
  const auto marked =
      mac::CfRef<CGImageRef>::adopt(mac::draw_on_pixels(platform_image.get(), draw));
  return marked ? marked.get()->image : desktop::ImageHandle();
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

desktop::Platform NativeOverStandin::platform() {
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
  add("observers", simulated_->mac().live_observers());
  add("capture objects", simulated_->capture().live_objects());
  return report;
}

}  // namespace ombrix::standin
