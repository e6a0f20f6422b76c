#include "programs/start/linux_start.h"

#include <cstdio>
#include <string>
#include <utility>

#include "adapters/linux_desktop/linux_platform.h"
#include "dispatch.h"
#include "ports/window_server.h"

namespace ombrix::linux_desktop {
namespace {

class AgentOnLinuxDesktop final : public StartedAgent {
 public:
  AgentOnLinuxDesktop(std::unique_ptr<LinuxPlatform> desktop, AgentContext context)
      : desktop_(std::move(desktop)), context_(std::move(context)) {}

  AgentContext& context() override { return context_; }
  Outcome serve(Command command) override { return dispatch(context_, std::move(command)); }

 private:
  // The context's platform refers into it.
  std::unique_ptr<LinuxPlatform> desktop_;
  AgentContext context_;
};

}  // namespace

std::unique_ptr<StartedAgent> start_on_linux_desktop(std::string_view program) {
  std::string error;
  std::unique_ptr<LinuxPlatform> desktop = LinuxPlatform::connect(&error);
  if (!desktop) {
    std::fprintf(stderr, "%.*s: Linux desktop: %s\n", static_cast<int>(program.size()),
                 program.data(), error.c_str());
    return nullptr;
  }
  desktop::Platform platform = desktop->platform();
  // The adapter's event source is a token that it always gives.
  desktop::EventSourceHandle event_source =
      platform.window_server.create_event_source(desktop::kEventSourceStateHidSystem);
  return std::make_unique<AgentOnLinuxDesktop>(
      std::move(desktop), AgentContext{platform, std::move(event_source), {}, {}});
}

}  // namespace ombrix::linux_desktop
