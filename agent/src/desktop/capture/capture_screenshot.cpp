#include "desktop/capture/capture_screenshot.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "desktop/capture/base64.h"
#include "desktop/capture/paint_over.h"
#include "desktop/safeguards/password_managers.h"

namespace ombrix::desktop {
namespace {

// What a completion handler hands over: the object, or the capture's error.
template <typename HandleType>
using Delivery = Result<HandleType>;

AgentError failed(std::string message) {
  return {ErrorCode::kFailed, std::move(message)};
}

AgentError screen_recording_off() {
  return {ErrorCode::kScreenRecordingOff, "Screen Recording permission is off"};
}

// The preflight is no guide either way: it stays yes after the user revokes the
// permission, and says no to a child process that holds the grant (after an
// update, for a new binary, after wake). So the capture is always tried, and
// only its own refusal for want of the permission is screen_recording_off.
AgentError capture_error(std::optional<CaptureError> error, const char* missing) {
  if (!error) return failed(missing);
  if (error->code == kCaptureErrorUserDeclined) return screen_recording_off();
  return failed(std::move(error->description));
}

// Runs one asynchronous platform call whose handler receives an object or an
// error, and waits for what it delivers; nothing when the time ran out.
template <typename HandleType>
std::optional<Delivery<HandleType>> await_object(
    const std::function<void(std::function<void(HandleType, std::optional<CaptureError>)>)>& start,
    const char* missing, std::chrono::steady_clock::duration limit) {
  using Result = Delivery<HandleType>;
  return wait_for_completion<Result>(
      [&](Completion<Result> done) {
        start([done, missing](HandleType object, std::optional<CaptureError> error) {
          if (object) {
            done(std::move(object));
          } else {
            done(capture_error(std::move(error), missing));
          }
        });
      },
      limit);
}

}  // namespace

Result<ImageHandle> capture_image(const AgentContext& context, const DisplayInfo& display,
                                  PixelSize size,
                                  std::span<const PasswordManagerArea> password_manager_areas,
                                  std::chrono::steady_clock::duration limit,
                                  const std::optional<Rect>& area) {
  ScreenCapture& capture = context.platform.screen_capture;

  auto content = await_object<ShareableContentHandle>(
      [&capture](ContentCompletion handler) {
        // Desktop windows stay in; only on-screen windows.
        capture.get_shareable_content(false, true, std::move(handler));
      },
      "no shareable content", limit);
  if (!content) return failed("The screen did not answer in time");
  if (!content->ok()) return std::move(*content).error();
  const auto& shareable = std::get<ShareableContentHandle>(*content);

  const auto displays = capture.displays(shareable);
  const auto chosen = std::ranges::find(displays, display.id, &ShareableDisplay::display_id);
  if (chosen == displays.end()) {
    return AgentError{ErrorCode::kNotFound,
                      "Display " + std::to_string(display.id) + " is not connected"};
  }

  // A missing bundle identifier compares as the empty string. With no password manager
  // configured nothing is left out, and the applications (a round trip per window on Linux) are
  // not asked for.
  std::vector<CaptureApplicationHandle> left_out;
  PasswordManagerSet left_out_ids;
  if (!context.password_managers.empty()) {
    for (const ShareableApplication& app : capture.applications(shareable)) {
      if (is_password_manager(context, app.bundle_identifier.value_or(""))) {
        left_out.push_back(app.application);
        left_out_ids.insert(app.bundle_identifier.value_or(""));
      }
    }
  }
  const ContentFilterHandle filter = capture.create_filter(chosen->display, left_out);
  // The source rectangle is in points from the display's top-left corner.
  std::optional<Rect> source;
  if (area) {
    source =
        Rect{area->x - display.bounds.x, area->y - display.bounds.y, area->width, area->height};
  }
  // In sRGB, as the marked picture is drawn: on a wide-gamut display the display's colour space
  // would give the plain JPEG other numbers than the marked one.
  const StreamConfiguration configuration{size.width, size.height, true, source, true};

  auto image = await_object<ImageHandle>(
      [&](ImageCompletion handler) {
        capture.capture_image(filter, configuration, std::move(handler));
      },
      "no image", limit);
  if (!image) return failed("The screenshot did not finish");
  if (!image->ok()) return std::move(*image).error();
  ImageHandle picture = std::move(*image).value();

  // A password manager's window still listed after its application left the capture's list
  // (it quit, and the window lingers) is in the picture: painted over here.
  const std::uint64_t width = capture.image_width(picture);
  const std::uint64_t height = capture.image_height(picture);
  const Rect& pictured = area ? *area : display.bounds;
  std::vector<PixelRect> shown;
  for (const PasswordManagerArea& hidden_area : password_manager_areas) {
    if (!left_out_ids.contains(hidden_area.bundle_id)) {
      shown.push_back(to_pixels(hidden_area.visible, pictured, width, height));
    }
  }
  if (shown.empty()) return picture;
  ImageHandle hidden = capture.draw_on_pixels(std::move(picture),
                                              [&](PixelView pixels) { paint_over(pixels, shown); });
  if (!hidden) return failed("Could not hide a password manager's window");
  return hidden;
}

Outcome encode_screenshot(ScreenCapture& capture, const ImageHandle& picture, double quality) {
  const JpegResult jpeg = capture.encode_jpeg(picture, quality);
  if (const auto* failure = std::get_if<JpegFailure>(&jpeg)) {
    return failed(*failure == JpegFailure::kNoBuffer ? "no memory"
                                                     : "Could not encode the screenshot");
  }
  json::Object screenshot;
  screenshot.set("b64", base64_encode(std::get<std::vector<std::uint8_t>>(jpeg)));
  screenshot.set("mimeType", "image/jpeg");
  screenshot.set("width", capture.image_width(picture));
  screenshot.set("height", capture.image_height(picture));
  return json::Value(std::move(screenshot));
}

Result<ImageHandle> mark_picture(ScreenCapture& capture, ImageHandle image,
                                 std::span<const ElementMark> marks,
                                 std::span<const PixelRect> keep_clear,
                                 std::vector<std::uint64_t>& unmarked) {
  ImageHandle marked = capture.draw_on_pixels(std::move(image), [&](PixelView pixels) {
    unmarked = draw_marks(pixels, marks, keep_clear);
  });
  if (!marked) return failed("Could not mark the screenshot");
  return marked;
}

}  // namespace ombrix::desktop
