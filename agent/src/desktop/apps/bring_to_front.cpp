#include "desktop/apps/bring_to_front.h"

#include <chrono>
#include <thread>

#include "ports/ax_names.h"

namespace ombrix::desktop {

bool is_frontmost(Workspace& workspace, Pid pid) {
  const ApplicationHandle frontmost = workspace.frontmost_application();
  return frontmost && workspace.process_identifier(frontmost) == pid;
}

// From macOS 14 activation is a request the active application may refuse, and the agent is
// never the active one: a plain activation is ignored while the host app is in front.
// Setting AXFrontmost on the application element brings it forward from any process. Only
// the frontmost application read afterwards says whether it came, which takes the window
// server a moment.
bool bring_to_front(Platform& platform, const RunningApp& app) {
  constexpr float kFrontmostTimeoutSeconds = 1.0F;
  constexpr auto kSettleTime = std::chrono::milliseconds(500);
  constexpr auto kPollInterval = std::chrono::milliseconds(20);
  platform.workspace.activate(app.handle, kActivateAllWindows);
  if (is_frontmost(platform.workspace, app.pid)) return true;
  if (const ElementHandle element = platform.accessibility.create_application(app.pid)) {
    platform.accessibility.set_messaging_timeout(element, kFrontmostTimeoutSeconds);
    platform.accessibility.set_attribute_value(element, ax_attribute::kFrontmost,
                                               PlatformValue(true));
  }
  const auto deadline = std::chrono::steady_clock::now() + kSettleTime;
  while (!is_frontmost(platform.workspace, app.pid)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

}  // namespace ombrix::desktop
