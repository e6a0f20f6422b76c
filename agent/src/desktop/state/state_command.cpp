#include "desktop/state/state_command.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "desktop/apps/running_app.h"
#include "desktop/attributes/attributes.h"
#include "desktop/attributes/frame.h"
#include "desktop/ax/element_collection.h"
#include "desktop/ax/element_references.h"
#include "desktop/ax/process_messaging_timeout.h"
#include "desktop/capture/capture_screenshot.h"
#include "desktop/capture/screenshot_size.h"
#include "desktop/input/stop_points.h"
#include "desktop/safeguards/give_way.h"
#include "desktop/safeguards/guard.h"
#include "desktop/safeguards/password_managers.h"
#include "desktop/safeguards/screen_lock.h"
#include "desktop/state/frontmost_walk.h"
#include "desktop/windows/choose_display.h"
#include "desktop/windows/display_list.h"
#include "desktop/windows/window_list.h"

namespace ombrix::desktop {
namespace {

AgentError not_found(std::string message) {
  return {ErrorCode::kNotFound, std::move(message)};
}

// Lists the elements of the frontmost application's tree, restricted to the chosen display,
// into `listed` and their references into `references`, and adds "elementsTruncated",
// "webAreaBuilding" and "window". Gives the screen's digest.
std::uint64_t add_elements(AgentContext& context, Pid pid, const Rect& visible,
                           std::uint64_t max_elements, std::vector<ElementHandle>& references,
                           std::vector<ListedElement>& listed, json::Object& result) {
  auto walk = walk_frontmost(
      context.platform.accessibility, pid, context.tree_requests, visible, max_elements,
      // The frontmost application is no password manager, or there would be no walk.
      asked_once_per_process(
          [&](Pid owner) { return owner != pid && withholds_elements_of(context, owner); }),
      references, context.call_control);
  const std::uint64_t digest = screen_digest(pid, walk);
  // An application that exposes no accessibility lists no elements: an empty list, not none.
  if (!walk) return digest;
  listed = std::move(walk->collection.elements);
  if (walk->collection.truncated) result.set("elementsTruncated", true);
  if (walk->web_area_building) result.set("webAreaBuilding", true);
  if (walk->window) result.set("window", std::move(*walk->window));
  return digest;
}

// Where a state's pictures are captured: the display, what they show of it (global points; the
// region when one was asked for), and the password managers' areas kept out of them.
struct PictureSource {
  const DisplayInfo& display;
  const Rect& shown;
  const std::optional<Rect>& region;
  std::span<const PasswordManagerArea> password_manager_areas;
  std::chrono::steady_clock::duration capture_limit;
};

Result<ImageHandle> take_picture(AgentContext& context, const PictureSource& source,
                                 double max_edge) {
  const PixelSize size = screenshot_size(source.display, source.shown, max_edge);
  return capture_image(context, source.display, size, source.password_manager_areas,
                       source.capture_limit, source.region);
}

// `picture` as the screenshot shows it: with the `listed` elements marked on it when `marks`,
// none over a password manager's area; the numbers whose label could not be drawn go to
// "unmarked".
Result<ImageHandle> shown_picture(AgentContext& context, ImageHandle picture,
                                  const PictureSource& source, bool marks,
                                  std::span<const ListedElement> listed, json::Object& result) {
  if (!marks) return picture;
  ScreenCapture& capture = context.platform.screen_capture;
  const std::size_t width = capture.image_width(picture);
  const std::size_t height = capture.image_height(picture);
  const std::vector<ElementMark> element_outlines =
      element_marks(listed, source.shown, width, height);
  std::vector<PixelRect> keep_clear;
  for (const PasswordManagerArea& area : source.password_manager_areas) {
    keep_clear.push_back(to_pixels(area.visible, source.shown, width, height));
  }
  std::vector<std::uint64_t> unmarked;
  Result<ImageHandle> marked =
      mark_picture(capture, std::move(picture), element_outlines, keep_clear, unmarked);
  result.erase("unmarked");
  if (!unmarked.empty()) {
    json::Array numbers;
    for (const std::uint64_t number : unmarked) numbers.emplace_back(number);
    result.set("unmarked", std::move(numbers));
  }
  return marked;
}

// Sets "screenshot" from `picture`, as the request asks. While the request's retake asks for
// other settings, the picture it shows is encoded again at the new quality, and for a new size
// captured and marked again: the elements are not read again. Gives the picture the screenshot
// shows.
Result<ImageHandle> add_screenshot(AgentContext& context, const StateCommand& request,
                                   const PictureSource& source, ImageHandle picture,
                                   std::span<const ListedElement> listed, json::Object& result) {
  ScreenCapture& capture = context.platform.screen_capture;
  Result<ImageHandle> pictured =
      shown_picture(context, std::move(picture), source, request.marks, listed, result);
  ScreenshotSettings taken{request.quality, request.max_edge};
  for (;;) {
    if (!pictured.ok()) return pictured;
    Outcome screenshot = encode_screenshot(capture, *pictured, taken.quality);
    if (!screenshot.ok()) return std::move(screenshot).error();
    result.set("screenshot", std::move(screenshot).value());
    const std::optional<ScreenshotSettings> next =
        request.retake.next ? request.retake.next(result, taken) : std::nullopt;
    if (!next) return pictured;
    const PixelSize size = screenshot_size(source.display, source.shown, next->max_edge);
    if (size != PixelSize{capture.image_width(*pictured), capture.image_height(*pictured)}) {
      Result<ImageHandle> smaller = take_picture(context, source, next->max_edge);
      if (!smaller.ok()) return smaller;
      if (stop_requested(context)) return stopped_after("the screenshot");
      pictured =
          shown_picture(context, std::move(smaller).value(), source, request.marks, listed, result);
    }
    taken = *next;
  }
}

// The part of `region` on `bounds`; nothing when they do not overlap.
std::optional<Rect> overlap(const RegionRect& region, const Rect& bounds) {
  const double left = std::max(region.x, bounds.x);
  const double top = std::max(region.y, bounds.y);
  const double right = std::min(region.x + region.width, bounds.x + bounds.width);
  const double bottom = std::min(region.y + region.height, bounds.y + bounds.height);
  if (!(right > left) || !(bottom > top)) return std::nullopt;
  return Rect{left, top, right - left, bottom - top};
}

}  // namespace

Outcome run_state(AgentContext& context, const StateCommand& request,
                  std::chrono::steady_clock::duration capture_limit) {
  Platform& platform = context.platform;
  if (request.region && !(request.region->width > 0 && request.region->height > 0)) {
    return AgentError{ErrorCode::kBadRequest, "region width and height must be greater than 0"};
  }
  if (is_screen_locked(platform.window_server)) {
    return AgentError{ErrorCode::kLocked, "This Mac is locked"};
  }
  const auto frontmost = frontmost_app(platform.workspace);
  const bool frontmost_is_password_manager =
      frontmost && is_password_manager(context, frontmost->bundle_id);
  const auto displays = list_displays(platform.window_server);
  const WindowList window_list = read_window_list(context, displays, frontmost);

  const StateWindow* window = nullptr;
  if (request.window) {
    window = window_with_id(window_list.windows, *request.window);
    if (window == nullptr) {
      return not_found("No window " + std::to_string(*request.window) + " is on screen");
    }
  } else if (frontmost) {
    window = window_of_process(window_list.windows, frontmost->pid);
  }
  // The bounds as listed, rounded, choose the display.
  auto rect = window != nullptr ? std::optional<Rect>(rounded(window->bounds)) : std::nullopt;
  // A region picks the display holding most of it, unless a display or window is named.
  if (request.region && !request.window) {
    const RegionRect& r = *request.region;
    rect = Rect{r.x, r.y, r.width, r.height};
  }
  const auto display = choose_display(displays, request.display, rect);
  if (!display) {
    return not_found("Display " + std::to_string(request.display.value_or(0)) +
                     " is not connected");
  }
  // What the answer shows: the display, or the part of the region on it.
  std::optional<Rect> region;
  if (request.region) {
    region = overlap(*request.region, display->bounds);
    if (!region) {
      return AgentError{ErrorCode::kBadRequest,
                        "The region lies outside display " + std::to_string(display->id)};
    }
  }
  const Rect shown = region.value_or(display->bounds);

  json::Object result;
  result.set("display", display_json(*display));
  json::Array display_list;
  for (const DisplayInfo& each : displays) display_list.push_back(display_json(each));
  result.set("displays", std::move(display_list));
  result.set("windows", windows_json(window_list.windows));
  if (frontmost) {
    json::Value app = app_json(*frontmost);
    app.as_object().set("passwordManager", frontmost_is_password_manager);
    result.set("frontmost", std::move(app));
  }

  ImageHandle picture;
  const PictureSource source{*display, shown, region, window_list.password_manager_areas,
                             capture_limit};
  if (request.screenshot) {
    auto image = take_picture(context, source, request.max_edge);
    if (!image.ok()) return std::move(image).error();
    picture = std::move(image).value();
    if (stop_requested(context)) return stopped_after("the screenshot");
  }
  json::Object permissions;
  permissions.set("accessibility", platform.accessibility.is_process_trusted());
  // A capture that worked shows the grant, whatever the preflight says.
  permissions.set("screenRecording",
                  picture || platform.window_server.preflight_screen_capture_access());
  permissions.set("secureInput", platform.window_server.is_secure_event_input_enabled());
  result.set("permissions", std::move(permissions));
  if (const std::optional<std::int64_t> idle = seconds_since_person_input(context)) {
    result.set("personIdleSeconds", *idle);
  }

  const Pid pid = frontmost ? frontmost->pid : 0;
  std::vector<ElementHandle> references;
  // Nothing when the elements were not read; empty for an application that exposes none.
  std::optional<std::vector<ListedElement>> listed;
  std::optional<std::uint64_t> digest;
  const Rect& visible = shown;
  if (!frontmost_is_password_manager && request.elements && frontmost &&
      platform.accessibility.is_process_trusted()) {
    listed.emplace();
    digest = add_elements(context, pid, visible, request.max_elements, references, *listed, result);
  }
  // A stopped state leaves the previous snapshot in force, as a failed one does.
  if (stop_requested(context)) {
    return stopped_after(std::to_string(references.size()) + " elements read");
  }

  if (region) result.set("region", frame_json(*region));
  // Copied: the marks of a smaller picture are drawn from the listed elements again.
  if (listed) result.set("elements", elements_json(*listed));
  result.set("snapshot", next_snapshot_number(context));
  // The screenshot comes last, as marks need the elements and a smaller one is measured against
  // the whole result; a failure here still leaves the previous snapshot in force.
  std::optional<ScreenshotSpace> space;
  if (picture) {
    Result<ImageHandle> shown_image = add_screenshot(
        context, request, source, std::move(picture),
        listed ? std::span<const ListedElement>(*listed) : std::span<const ListedElement>(),
        result);
    if (!shown_image.ok()) return std::move(shown_image).error();
    // The picture shows the region when there is one: its pixels convert through that.
    ScreenCapture& capture = platform.screen_capture;
    space = ScreenshotSpace{shown, static_cast<double>(capture.image_width(*shown_image)),
                            static_cast<double>(capture.image_height(*shown_image))};
  }

  // Nothing fails from here on.
  replace_snapshot(context, pid);
  context.snapshot.elements = std::move(references);
  context.snapshot.digest = digest;
  context.snapshot.walked_area = visible;
  context.snapshot.walked_max_elements = request.max_elements;
  context.snapshot.screenshot = space;
  return json::Value(std::move(result));
}

}  // namespace ombrix::desktop
