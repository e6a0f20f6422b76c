#include "desktop/apps/app_actions.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "desktop/apps/app_commands.h"
#include "desktop/attributes/attributes.h"
#include "desktop/ax/element_collection.h"
#include "desktop/input/stop_points.h"
#include "desktop/safeguards/guard.h"

namespace ombrix::desktop {
namespace {

// How long a quitting application has to go, and how often the agent looks.
constexpr auto kQuitWait = std::chrono::seconds(2);
constexpr auto kQuitPoll = std::chrono::milliseconds(50);

template <AppAction action>
Result<RunningApp> guarded_app(AgentContext& context, const AppActionCommand<action>& command) {
  Result<RunningApp> found = running_app_named(context, command.name, command.bundle_id);
  if (!found.ok()) return found;
  if (auto refusal = guard_action(context, std::nullopt, found.value().pid)) {
    return std::move(*refusal);
  }
  return found;
}

bool is_gone(Workspace& workspace, const RunningApp& app) {
  return workspace.is_terminated(app.handle) || !workspace.running_application_with_pid(app.pid);
}

// Whether the application's focused window is a dialog or carries a sheet: what an
// application shows when it asks before quitting.
bool is_asking(Accessibility& ax, Pid pid) {
  const ElementHandle application = ax.create_application(pid);
  if (!application) return false;
  ax.set_messaging_timeout(application, kAxMessagingTimeout);
  const std::optional<PlatformValue> focused = copy_attribute(ax, application, "AXFocusedWindow");
  const ElementHandle* window = focused ? focused->element() : nullptr;
  if (window == nullptr) return false;
  const std::optional<std::string> subrole =
      text_from_value(copy_attribute(ax, *window, "AXSubrole"));
  if (subrole == "AXDialog" || subrole == "AXSystemDialog") return true;
  const std::optional<PlatformValue> children = copy_attribute(ax, *window, "AXChildren");
  if (!children) return false;
  for (const ElementHandle* child : element_list(*children)) {
    if (text_from_value(copy_attribute(ax, *child, "AXRole")) == "AXSheet") return true;
  }
  return false;
}

json::Value app_answer(std::string_view member, const RunningApp& app) {
  json::Object result;
  result.set(std::string(member), app_json(app));
  return json::Value(std::move(result));
}

}  // namespace

Outcome quit(AgentContext& context, const QuitCommand& command) {
  Result<RunningApp> found = guarded_app(context, command);
  if (!found.ok()) return std::move(found).error();
  const RunningApp& app = found.value();
  Platform& platform = context.platform;
  if (!platform.workspace.terminate(app.handle)) {
    return AgentError{ErrorCode::kFailed, app.name + " could not be asked to quit"};
  }
  json::Object result;
  result.set("app", app_json(app));
  const auto deadline = std::chrono::steady_clock::now() + kQuitWait;
  for (;;) {
    if (is_gone(platform.workspace, app)) {
      result.set("quit", true);
      break;
    }
    const bool asking = is_asking(platform.accessibility, app.pid);
    // Asked to stop, the watch ends as a timeout would: the request to quit has gone out.
    if (asking || std::chrono::steady_clock::now() >= deadline || stop_requested(context)) {
      result.set("quit", false);
      result.set("asking", asking);
      break;
    }
    std::this_thread::sleep_for(kQuitPoll);
  }
  return json::Value(std::move(result));
}

Outcome hide(AgentContext& context, const HideCommand& command) {
  Result<RunningApp> found = guarded_app(context, command);
  if (!found.ok()) return std::move(found).error();
  const RunningApp& app = found.value();
  if (!context.platform.workspace.hide(app.handle)) {
    return AgentError{ErrorCode::kFailed, app.name + " did not hide"};
  }
  return app_answer("hidden", app);
}

Outcome unhide(AgentContext& context, const UnhideCommand& command) {
  Result<RunningApp> found = guarded_app(context, command);
  if (!found.ok()) return std::move(found).error();
  const RunningApp& app = found.value();
  if (!context.platform.workspace.unhide(app.handle)) {
    return AgentError{ErrorCode::kFailed, app.name + " did not unhide"};
  }
  return app_answer("unhidden", app);
}

}  // namespace ombrix::desktop
