#include "desktop/safeguards/permissions.h"

#include "desktop/safeguards/screen_lock.h"

namespace ombrix::desktop {

json::Value permissions(AgentContext& context) {
  Platform& platform = context.platform;
  json::Object result;
  result.set("accessibility", platform.accessibility.is_process_trusted());
  result.set("screenRecording", platform.window_server.preflight_screen_capture_access());
  result.set("locked", is_screen_locked(platform.window_server));
  result.set("secureInput", platform.window_server.is_secure_event_input_enabled());
  return result;
}

}  // namespace ombrix::desktop
