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

// The screenshot of `picture`, which shows `shown` (global points), with the `listed` elements
// marked on it, none over `password_manager_areas`; the numbers whose label could not be drawn go
// to "unmarked".
Outcome mark_screenshot(AgentContext& context, ImageHandle picture, const Rect& shown,
                        std::span<const ListedElement> listed,
                        std::span<const PasswordManagerArea> password_manager_areas,
                        json::Object& result, double quality) {
  ScreenCapture& capture = context.platform.screen_capture;
  const std::size_t width = capture.image_width(picture);
  const std::size_t height = capture.image_height(picture);
  const std::vector<ElementMark> marks = element_marks(listed, shown, width, height);
  std::vector<PixelRect> keep_clear;
  for (const PasswordManagerArea& area : password_manager_areas) {
    keep_clear.push_back(to_pixels(area.visible, shown, width, height));
  }
  std::vector<std::uint64_t> unmarked;
  Outcome screenshot =
      encode_marked_screenshot(capture, std::move(picture), quality, marks, keep_clear, unmarked);
  if (!unmarked.empty()) {
    json::Array numbers;
    for (const std::uint64_t number : unmarked) numbers.emplace_back(number);
    result.set("unmarked", std::move(numbers));
  }
  return screenshot;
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
  const WindowList window_list = read_window_list(context, displays);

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
  std::optional<ScreenshotSpace> space;
  const std::vector<PasswordManagerArea>& hidden_areas = window_list.password_manager_areas;
  if (request.screenshot) {
    const PixelSize size = screenshot_size(*display, shown, request.max_edge);
    auto image = capture_image(context, *display, size, hidden_areas, capture_limit, region);
    if (!image.ok()) return std::move(image).error();
    picture = std::move(image).value();
    // The picture shows the region when there is one: its pixels convert through that.
    space =
        ScreenshotSpace{shown, static_cast<double>(platform.screen_capture.image_width(picture)),
                        static_cast<double>(platform.screen_capture.image_height(picture))};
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
  if (picture && !request.marks) {
    Outcome screenshot = encode_screenshot(platform.screen_capture, picture, request.quality);
    if (!screenshot.ok()) return std::move(screenshot).error();
    result.set("screenshot", std::move(screenshot).value());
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
  // Marks need the elements, and a failure here still leaves the previous snapshot in force.
  if (picture && request.marks) {
    Outcome screenshot = mark_screenshot(
        context, std::move(picture), shown,
        listed ? std::span<const ListedElement>(*listed) : std::span<const ListedElement>(),
        hidden_areas, result, request.quality);
    if (!screenshot.ok()) return std::move(screenshot).error();
    result.set("screenshot", std::move(screenshot).value());
  }

  if (region) result.set("region", frame_json(*region));
  // Nothing fails from here on.
  if (listed) result.set("elements", elements_json(std::move(*listed)));
  result.set("snapshot", replace_snapshot(context, pid));
  context.snapshot.elements = std::move(references);
  context.snapshot.digest = digest;
  context.snapshot.walked_area = visible;
  context.snapshot.walked_max_elements = request.max_elements;
  context.snapshot.screenshot = space;
  return json::Value(std::move(result));
}

}  // namespace ombrix::desktop
