#include "desktop/safeguards/secure_input.h"

#include <limits>
#include <string>

#include "desktop/apps/running_app.h"

namespace ombrix::desktop {
namespace {

// The process the session dictionary names as holding secure input. It is known to name the
// application that was active when a background process turned it on, so it is a hint for
// the message only.
std::optional<Pid> holder_pid(WindowServer& window_server) {
  const std::optional<PlatformValue> session = window_server.copy_session_dictionary();
  const PlatformDictionary* fields = session ? session->dictionary() : nullptr;
  const PlatformValue* pid = fields ? fields->find("kCGSSessionSecureInputPID") : nullptr;
  const std::optional<std::int64_t> number =
      pid && pid->number() ? pid->number()->to_int64() : std::nullopt;
  if (!number || *number <= 0 || *number > std::numeric_limits<Pid>::max()) return std::nullopt;
  return static_cast<Pid>(*number);
}

}  // namespace

std::optional<AgentError> refuse_keystrokes_under_secure_input(AgentContext& context) {
  Platform& platform = context.platform;
  if (!platform.window_server.is_secure_event_input_enabled()) return std::nullopt;
  std::string holder;
  if (const std::optional<Pid> pid = holder_pid(platform.window_server)) {
    const std::optional<RunningApp> app = running_app_for_pid(platform.workspace, *pid);
    const std::string name = app && !app->name.empty() ? app->name : "process";
    holder = " (held by " + name + ", pid " + std::to_string(*pid) + ")";
  }
  return AgentError{ErrorCode::kSecureInput,
                    "Secure input is on" + holder + ": keystrokes would not arrive"};
}

}  // namespace ombrix::desktop
