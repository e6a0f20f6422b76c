#include "desktop/input/pointer_actions.h"

#include <optional>
#include <string>
#include <utility>

#include "desktop/apps/running_app.h"
#include "desktop/attributes/frame.h"
#include "desktop/ax/element_references.h"
#include "desktop/capture/screenshot_pixels.h"
#include "desktop/input/modifier_flags.h"
#include "desktop/input/post_event.h"
#include "desktop/input/stop_points.h"
#include "desktop/safeguards/guard.h"
#include "desktop/safeguards/password_managers.h"
#include "desktop/safeguards/point_owner.h"

namespace ombrix::desktop {
namespace {

constexpr std::uint32_t kLeftButton = 0;
constexpr std::uint32_t kScrollWheelCount = 2;

std::uint32_t button_number(Button button) {
  switch (button) {
    case Button::kLeft:
      return 0;
    case Button::kRight:
      return 1;
    case Button::kMiddle:
      return 2;
  }
  return 0;
}
// Left and right have types of their own; every other button shares the "other" types.
std::uint32_t button_down_type(std::uint32_t button) {
  return button < 2 ? 2 * button + 1 : kOtherMouseDown;
}
std::uint32_t button_up_type(std::uint32_t button) {
  return button < 2 ? 2 * button + 2 : kOtherMouseUp;
}

// `flags` are the modifiers the request holds, none when it names none.
EventHandle mouse_event(const EventPoster& poster, std::uint32_t type, Point location,
                        std::uint32_t button, std::int64_t click_state, std::uint64_t flags) {
  EventHandle event =
      poster.window_server.create_mouse_event(poster.source, type, location, button);
  if (!event) return event;
  poster.window_server.set_integer_field(event, kClickStateField, click_state);
  // Explicit flags: the source's HID state would add the modifiers the user holds, and a held
  // Control makes a click secondary.
  poster.window_server.set_flags(event, flags);
  return event;
}

// A foreground action first moves the pointer to where it acts.
void move_pointer(const EventPoster& poster, Point location, std::uint32_t button,
                  std::uint64_t flags) {
  post_event(poster, mouse_event(poster, kMouseMoved, location, button, 0, flags), std::nullopt);
}

json::Value at_answer(Point point) {
  json::Object at;
  at.set("x", round_coordinate(point.x));
  at.set("y", round_coordinate(point.y));
  json::Object result;
  result.set("at", std::move(at));
  return json::Value(std::move(result));
}

// The point a click or scroll aims at, once the guards allow input there.
Result<Point> guarded_point(AgentContext& context, const Target& target,
                            const std::optional<WindowTarget>& background) {
  auto resolved = resolve_point(context, target);
  if (!resolved.ok()) return resolved;
  if (auto refusal = guard_action(context, resolved.value(), background_process(background))) {
    return std::move(*refusal);
  }
  return resolved;
}

}  // namespace

Point drag_step(Point start, Point end, int k) {
  // The fraction times the difference plus the start can miss the end by a
  // rounding step, and the drag must finish exactly where it releases.
  if (k == DRAG_STEPS) return end;
  const double fraction = static_cast<double>(k) / DRAG_STEPS;
  return Point{fraction * (end.x - start.x) + start.x, fraction * (end.y - start.y) + start.y};
}

Outcome click(AgentContext& context, const ClickCommand& command, const EventPause& pause) {
  Result<std::uint64_t> modifiers = modifier_flags(command.modifiers);
  if (!modifiers.ok()) return std::move(modifiers).error();
  const std::uint64_t flags = modifiers.value();
  auto resolved = guarded_point(context, command.target, command.background);
  if (!resolved.ok()) return std::move(resolved).error();
  const Point point = resolved.value();

  const EventPoster poster = poster_for(context, pause);
  const std::uint32_t button = button_number(command.button);
  if (!command.background) move_pointer(poster, point, button, flags);
  // Each click of several is guarded again: what comes to the front after one (a password
  // manager, the lock screen) gets none of the rest.
  const std::optional<Pid> process = background_process(command.background);
  for (std::int64_t i = 1; i <= command.count; ++i) {
    if (stop_requested(context)) {
      return stopped_after(std::to_string(i - 1) + " of " + std::to_string(command.count) +
                           " clicks");
    }
    if (i > 1) {
      if (auto refusal = guard_action(context, point, process)) return std::move(*refusal);
    }
    post_event(poster, mouse_event(poster, button_down_type(button), point, button, i, flags),
               command.background);
    post_event(poster, mouse_event(poster, button_up_type(button), point, button, i, flags),
               command.background);
  }
  return at_answer(point);
}

Outcome move(AgentContext& context, const MoveCommand& command, const EventPause& pause) {
  auto resolved = guarded_point(context, command.target, std::nullopt);
  if (!resolved.ok()) return std::move(resolved).error();
  const Point point = resolved.value();
  move_pointer(poster_for(context, pause), point, kLeftButton, 0);
  return at_answer(point);
}

namespace {

// A drag's ends, converted from screenshot pixels when it names a screenshot.
Result<std::pair<Point, Point>> drag_ends(const AgentContext& context, const DragCommand& command) {
  if (!command.screenshot) {
    return std::pair{Point{command.from_x, command.from_y}, Point{command.to_x, command.to_y}};
  }
  auto start =
      point_at_pixel(context.snapshot, *command.screenshot, command.from_x, command.from_y);
  if (!start.ok()) return std::move(start).error();
  auto end = point_at_pixel(context.snapshot, *command.screenshot, command.to_x, command.to_y);
  if (!end.ok()) return std::move(end).error();
  return std::pair{start.value(), end.value()};
}

}  // namespace

Outcome drag(AgentContext& context, const DragCommand& command, const EventPause& pause) {
  Result<std::uint64_t> modifiers = modifier_flags(command.modifiers);
  if (!modifiers.ok()) return std::move(modifiers).error();
  const std::uint64_t flags = modifiers.value();
  auto ends = drag_ends(context, command);
  if (!ends.ok()) return std::move(ends).error();
  // Named points, not a structured binding: Clang 14 (the fuzz build) lets no lambda capture one.
  const Point start = ends.value().first;
  const Point end = ends.value().second;
  const std::optional<Pid> process = background_process(command.background);
  if (auto refusal = guard_action(context, start, process)) return std::move(*refusal);
  // A drag must not drop anything onto a password manager's window.
  if (auto refusal = refuse_point_over_password_manager(context, end)) return std::move(*refusal);

  const EventPoster poster = poster_for(context, pause);
  if (!command.background) move_pointer(poster, start, kLeftButton, flags);
  post_event(poster,
             mouse_event(poster, button_down_type(kLeftButton), start, kLeftButton, 1, flags),
             command.background);
  // Whatever comes to the front or moves under the path during the drag (a password manager's
  // window, the lock screen) stops it: the guard runs again at the point of every step and of
  // the release, and a refused drag lets go where it began, as does one asked to stop
  // (dropping elsewhere would land where no guard looked).
  const auto let_go_at_start = [&](AgentError reason) -> Outcome {
    post_event(poster,
               mouse_event(poster, button_up_type(kLeftButton), start, kLeftButton, 1, flags),
               command.background);
    return reason;
  };
  for (int k = 1; k <= DRAG_STEPS; ++k) {
    if (stop_requested(context)) {
      return let_go_at_start(stopped_after(std::to_string(k - 1) + " of " +
                                           std::to_string(DRAG_STEPS) + " drag steps"));
    }
    const Point step = drag_step(start, end, k);
    if (auto refusal = guard_action(context, step, process)) {
      return let_go_at_start(std::move(*refusal));
    }
    post_event(poster, mouse_event(poster, kLeftMouseDragged, step, kLeftButton, 1, flags),
               command.background);
  }
  if (auto refusal = guard_action(context, end, process))
    return let_go_at_start(std::move(*refusal));
  post_event(poster, mouse_event(poster, button_up_type(kLeftButton), end, kLeftButton, 1, flags),
             command.background);
  return json::Value(json::Object{});
}

Outcome scroll(AgentContext& context, const ScrollCommand& command, const EventPause& pause) {
  Result<std::uint64_t> modifiers = modifier_flags(command.modifiers);
  if (!modifiers.ok()) return std::move(modifiers).error();
  const std::uint64_t flags = modifiers.value();
  auto resolved = guarded_point(context, command.target, command.background);
  if (!resolved.ok()) return std::move(resolved).error();
  const Point point = resolved.value();

  const EventPoster poster = poster_for(context, pause);
  if (!command.background) move_pointer(poster, point, kLeftButton, flags);
  EventHandle wheel = poster.window_server.create_scroll_wheel_event(
      poster.source, kScrollUnitLine, kScrollWheelCount, command.dy, command.dx, 0);
  if (wheel) {
    poster.window_server.set_location(wheel, point);
    poster.window_server.set_flags(wheel, flags);
  }
  post_event(poster, std::move(wheel), command.background);
  return json::Value(json::Object{});
}

}  // namespace ombrix::desktop
