#include "desktop/windows/window_command.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "desktop/apps/bring_to_front.h"
#include "desktop/apps/running_app.h"
#include "desktop/attributes/attributes.h"
#include "desktop/ax/process_messaging_timeout.h"
#include "desktop/safeguards/guard.h"
#include "desktop/windows/window_element.h"
#include "ports/ax_names.h"

namespace ombrix::desktop {
namespace {

// "Window <n> <what>", with the platform's error number when it gave one.
AgentError failed(WindowId window, std::string_view what, std::optional<AxError> error = {}) {
  std::string message = "Window " + std::to_string(window) + " " + std::string(what);
  if (error) message += " (" + std::to_string(*error) + ")";
  return {ErrorCode::kFailed, std::move(message)};
}

// The members an action needs, checked before anything reaches the platform.
std::optional<AgentError> check_arguments(const WindowCommand& command) {
  if (command.action == WindowAction::kMove && !(command.x && command.y)) {
    return AgentError{ErrorCode::kBadRequest, "x and y are required to move a window"};
  }
  if (command.action == WindowAction::kResize) {
    if (!(command.width && command.height)) {
      return AgentError{ErrorCode::kBadRequest, "width and height are required to resize a window"};
    }
    if (!(*command.width > 0 && *command.height > 0)) {
      return AgentError{ErrorCode::kBadRequest, "width and height must be greater than 0"};
    }
  }
  return std::nullopt;
}

std::string_view failure_text(WindowAction action) {
  switch (action) {
    case WindowAction::kMove:
      return "did not move";
    case WindowAction::kResize:
      return "did not resize";
    case WindowAction::kMinimize:
      return "did not minimize";
    case WindowAction::kRestore:
      return "did not restore";
    case WindowAction::kRaise:
      return "did not come to the front";
    case WindowAction::kClose:
      return "did not close";
  }
  return "did not change";
}

// Whether `done` comes true within half a second, asked every 50 ms: a window takes a moment
// to close (its animation) or to come to the front.
bool within_half_a_second(const std::function<bool()>& done) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 500ms;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

// Whether the closed window is gone: its element invalid, or the window out of the window
// list; an application may only order a closed window out, and its element keeps answering.
bool gone_after_close(Platform& platform, const ElementHandle& element, WindowId window,
                      bool was_on_screen) {
  return within_half_a_second([&] {
    if (platform.accessibility.copy_attribute_value(element, ax_attribute::kRole).error ==
        kAxInvalidElement) {
      return true;
    }
    if (!window_owner(platform.window_server, window)) return true;
    return was_on_screen && !is_on_screen(platform.window_server, window);
  });
}

// AXRaise raises a window only "as frontmost as is allowed": in front of its application's
// windows, not of the active application's. So its application is brought forward first (as
// `activate` does); the raise counts only once the window is the frontmost on screen.
AxError raise(Platform& platform, const ElementHandle& element, Pid owner) {
  if (const std::optional<RunningApp> app = running_app_for_pid(platform.workspace, owner)) {
    platform.workspace.unhide(app->handle);
    bring_to_front(platform, *app);
  }
  return platform.accessibility.perform_action(element, ax_action::kRaise);
}

// Carries out the action on the window's element: one platform call, but for a raise.
AxError act(Platform& platform, const ElementHandle& element, Pid owner,
            const WindowCommand& command) {
  Accessibility& ax = platform.accessibility;
  switch (command.action) {
    case WindowAction::kMove:
      return ax.set_attribute_value(element, ax_attribute::kPosition,
                                    Point{*command.x, *command.y});
    case WindowAction::kResize:
      return ax.set_attribute_value(element, ax_attribute::kSize,
                                    Size{*command.width, *command.height});
    case WindowAction::kMinimize:
      return ax.set_attribute_value(element, ax_attribute::kMinimized, PlatformValue(true));
    case WindowAction::kRestore:
      return ax.set_attribute_value(element, ax_attribute::kMinimized, PlatformValue(false));
    case WindowAction::kRaise:
      return raise(platform, element, owner);
    case WindowAction::kClose: {
      const std::optional<PlatformValue> button =
          copy_attribute(ax, element, ax_attribute::kCloseButton);
      const ElementHandle* close = button ? button->element() : nullptr;
      if (close == nullptr) return kAxAttributeUnsupported;
      return ax.perform_action(*close, ax_action::kPress);
    }
  }
  return kAxFailure;
}

// Whether the frame is what a move or resize asked for.
bool reached(const Rect& frame, const WindowCommand& command) {
  if (command.action == WindowAction::kMove) return frame.x == *command.x && frame.y == *command.y;
  if (command.action == WindowAction::kResize) {
    return frame.width == *command.width && frame.height == *command.height;
  }
  return true;
}

// The window's frame once a move or resize is over: windows may animate one (many do while
// AXEnhancedUserInterface is on), so the frame is read every 50 ms until it reaches the
// request or stops changing, for at most a second.
std::optional<Rect> settled_frame(Accessibility& ax, const ElementHandle& element,
                                  const WindowCommand& command) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 1s;
  std::optional<Rect> frame = read_frame(ax, element);
  while (frame && !reached(*frame, command) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    const std::optional<Rect> next = read_frame(ax, element);
    if (next == frame) break;
    frame = next;
  }
  return frame;
}

// What the window is now: {"bounds", "id", "minimized"}. After an action that did not answer in
// time (`unanswered`), only a window that shows the request counts as done.
Outcome read_back(Accessibility& ax, const ElementHandle& element, const WindowCommand& command,
                  std::optional<AxError> unanswered) {
  const std::optional<Rect> frame = settled_frame(ax, element, command);
  const bool minimized = read_bool_attribute(ax, element, ax_attribute::kMinimized).value_or(false);
  if (!frame) return failed(command.window, "cannot be read back");
  const bool wanted_state =
      command.action == WindowAction::kMinimize || command.action == WindowAction::kRestore;
  if (wanted_state && minimized != (command.action == WindowAction::kMinimize)) {
    return failed(command.window, failure_text(command.action), unanswered);
  }
  if (unanswered && !reached(*frame, command)) {
    return failed(command.window, failure_text(command.action), unanswered);
  }
  json::Object result;
  result.set("bounds", frame_json(*frame));
  result.set("id", command.window);
  result.set("minimized", minimized);
  return json::Value(std::move(result));
}

}  // namespace

Outcome window(AgentContext& context, const WindowCommand& command) {
  if (auto refusal = check_arguments(command)) return std::move(*refusal);
  Platform& platform = context.platform;
  const std::optional<Pid> owner = window_owner(platform.window_server, command.window);
  if (!owner) {
    return AgentError{ErrorCode::kNotFound,
                      "No window " + std::to_string(command.window) + " is open"};
  }
  // The owner is the target: a password manager's windows are never touched.
  if (auto refusal = guard_action(context, std::nullopt, *owner)) return std::move(*refusal);

  Accessibility& ax = platform.accessibility;
  const ProcessMessagingTimeout bounded(ax);
  const ElementHandle element = window_element(ax, *owner, command.window);
  const bool on_screen = is_on_screen(platform.window_server, command.window);
  if (!element) {
    // The application lists only the windows of the current Space.
    if (!on_screen) {
      return failed(command.window,
                    "is on another Space or in full screen, out of reach from this Space");
    }
    return failed(command.window, "has no accessibility element");
  }
  const AxError result = act(platform, element, *owner, command);
  // An application busy with the change (an animation, a redraw) may answer after the
  // messaging timeout although it carried the change out: the window is read back to tell.
  const bool readable =
      command.action != WindowAction::kRaise && command.action != WindowAction::kClose;
  if (result == kAxCannotComplete && readable) return read_back(ax, element, command, result);
  if (result != kAxSuccess) return failed(command.window, failure_text(command.action), result);
  if (command.action == WindowAction::kRaise && !within_half_a_second([&] {
        return front_window(platform.window_server) == command.window;
      })) {
    return failed(command.window, failure_text(command.action));
  }
  if (command.action == WindowAction::kClose) {
    // A window asking what to do with unsaved changes stays open.
    if (!gone_after_close(platform, element, command.window, on_screen)) {
      return failed(command.window, "is still open (it may be asking about unsaved changes)");
    }
    json::Object result_object;
    result_object.set("closed", true);
    result_object.set("id", command.window);
    return json::Value(std::move(result_object));
  }
  return read_back(ax, element, command, std::nullopt);
}

}  // namespace ombrix::desktop
