#include "desktop/input/pointer_actions.h"

#include <optional>
#include <string>
#include <utility>

#include "desktop/attributes/frame.h"
#include "desktop/ax/element_references.h"
#include "desktop/input/modifier_flags.h"
#include "desktop/input/post_event.h"
#include "desktop/input/stop_points.h"
#include "desktop/safeguards/app_at_point.h"
#include "desktop/safeguards/guard.h"
#include "desktop/safeguards/password_managers.h"
#include "desktop/safeguards/running_app.h"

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

// The pointer events of one action: its button and the modifier flags every event carries.
// The flags are always set: the source's HID state would add the modifiers the user holds, and
// a held Control makes a click secondary.
struct MouseEvents {
  const EventPoster& poster;
  std::uint32_t button = 0;
  std::uint64_t flags = 0;

  EventHandle make(std::uint32_t type, Point location, std::int64_t click_state) const {
    EventHandle event =
        poster.window_server.create_mouse_event(poster.source, type, location, button);
    if (!event) return event;
    poster.window_server.set_integer_field(event, kClickStateField, click_state);
    poster.window_server.set_flags(event, flags);
    return event;
  }
  void post(std::uint32_t type, Point location, std::int64_t click_state,
            const std::optional<WindowTarget>& background) const {
    post_event(poster, make(type, location, click_state), background);
  }
  // A foreground action first moves the pointer to where it acts.
  void move_to(Point location) const { post(kMouseMoved, location, 0, std::nullopt); }
};

// A drag must not drop anything onto a password manager's window.
std::optional<AgentError> refuse_drop_target(AgentContext& context, Point end) {
  const std::optional<Pid> owner = app_at_point(context.platform.accessibility, end);
  if (!owner) return std::nullopt;
  const std::optional<RunningApp> app = running_app_for_pid(context.platform.workspace, *owner);
  if (!app || !is_password_manager(context, app->bundle_id)) return std::nullopt;
  return password_manager_refusal(app->name);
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

json::Value at_answer(Point point) {
  json::Object at;
  at.set("x", round_coordinate(point.x));
  at.set("y", round_coordinate(point.y));
  json::Object result;
  result.set("at", std::move(at));
  return json::Value(std::move(result));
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
  auto resolved = guarded_point(context, command.target, command.background);
  if (!resolved.ok()) return std::move(resolved).error();
  const Point point = resolved.value();

  const EventPoster poster = poster_for(context, pause);
  const std::uint32_t button = button_number(command.button);
  const MouseEvents events{poster, button, modifiers.value()};
  if (!command.background) events.move_to(point);
  for (std::int64_t i = 1; i <= command.count; ++i) {
    if (stop_requested(context)) {
      return stopped_after(std::to_string(i - 1) + " of " + std::to_string(command.count) +
                           " clicks");
    }
    events.post(button_down_type(button), point, i, command.background);
    events.post(button_up_type(button), point, i, command.background);
  }
  return at_answer(point);
}

Outcome move(AgentContext& context, const MoveCommand& command, const EventPause& pause) {
  auto resolved = guarded_point(context, command.target, std::nullopt);
  if (!resolved.ok()) return std::move(resolved).error();
  const Point point = resolved.value();
  const EventPoster poster = poster_for(context, pause);
  MouseEvents{poster, kLeftButton, 0}.move_to(point);
  return at_answer(point);
}

Outcome drag(AgentContext& context, const DragCommand& command, const EventPause& pause) {
  Result<std::uint64_t> modifiers = modifier_flags(command.modifiers);
  if (!modifiers.ok()) return std::move(modifiers).error();
  const Point start{command.from_x, command.from_y};
  const Point end{command.to_x, command.to_y};
  if (auto refusal = guard_action(context, start, background_process(command.background))) {
    return std::move(*refusal);
  }
  if (auto refusal = refuse_drop_target(context, end)) return std::move(*refusal);

  const EventPoster poster = poster_for(context, pause);
  const MouseEvents events{poster, kLeftButton, modifiers.value()};
  if (!command.background) events.move_to(start);
  events.post(button_down_type(kLeftButton), start, 1, command.background);
  // Whatever comes to the front during the drag (a password manager, the lock screen) stops
  // it: the guard runs again before every step, and a refused drag lets go where it began, as
  // does one asked to stop (dropping elsewhere would land where no guard looked).
  const std::optional<Pid> process = background_process(command.background);
  for (int k = 1; k <= DRAG_STEPS; ++k) {
    std::optional<AgentError> refusal =
        stop_requested(context) ? stopped_after(std::to_string(k - 1) + " of " +
                                                std::to_string(DRAG_STEPS) + " drag steps")
                                : guard_action(context, std::nullopt, process);
    if (refusal) {
      events.post(button_up_type(kLeftButton), start, 1, command.background);
      return std::move(*refusal);
    }
    events.post(kLeftMouseDragged, drag_step(start, end, k), 1, command.background);
  }
  events.post(button_up_type(kLeftButton), end, 1, command.background);
  return json::Value(json::Object{});
}

Outcome scroll(AgentContext& context, const ScrollCommand& command, const EventPause& pause) {
  Result<std::uint64_t> modifiers = modifier_flags(command.modifiers);
  if (!modifiers.ok()) return std::move(modifiers).error();
  auto resolved = guarded_point(context, command.target, command.background);
  if (!resolved.ok()) return std::move(resolved).error();
  const Point point = resolved.value();

  const EventPoster poster = poster_for(context, pause);
  const std::uint64_t flags = modifiers.value();
  if (!command.background) MouseEvents{poster, kLeftButton, flags}.move_to(point);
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
