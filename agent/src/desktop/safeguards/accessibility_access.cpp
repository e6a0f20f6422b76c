#include "desktop/safeguards/accessibility_access.h"

#include "desktop/apps/running_app.h"
#include "desktop/safeguards/password_managers.h"
#include "ports/ax_names.h"

namespace ombrix::desktop {
namespace {

// The application element is made afresh, so it would wait the platform's default of about
// 6 s on a hung frontmost application, on every guarded action (and every chunk of typed
// text). A switched-off accessibility service answers without asking the application.
constexpr float kRoleReadTimeoutSeconds = 0.25F;

}  // namespace

bool accessibility_usable(AgentContext& context) {
  Platform& platform = context.platform;
  if (!platform.accessibility.is_process_trusted()) return false;
  const std::optional<RunningApp> frontmost = frontmost_app(platform.workspace);
  if (!frontmost || is_password_manager(context, frontmost->bundle_id)) return true;
  const ElementHandle application = platform.accessibility.create_application(frontmost->pid);
  if (!application) return true;
  platform.accessibility.set_messaging_timeout(application, kRoleReadTimeoutSeconds);
  return platform.accessibility.copy_attribute_value(application, ax_attribute::kRole).error !=
         kAxApiDisabled;
}

}  // namespace ombrix::desktop
