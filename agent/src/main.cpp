#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "agent_context.h"
#include "dispatch.h"
#include "macos/window_server.h"
#include "request_loop.h"
#include "sim/simulated_platform.h"

int main() {
  ombrix::prepare_standard_streams();
  std::string error;
  std::unique_ptr<ombrix::sim::SimulatedPlatform> simulated =
      ombrix::sim::SimulatedPlatform::from_environment(&error);
  if (!simulated) {
    std::fprintf(stderr, "ombrix-computer: simulated Mac: %s\n", error.c_str());
    return 1;
  }
  ombrix::macos::Platform platform = simulated->platform();
  ombrix::macos::EventSourceHandle event_source =
      platform.window_server.create_event_source(ombrix::macos::kEventSourceStateHidSystem);
  if (!event_source) {
    std::fprintf(stderr, "ombrix-computer: CGEventSourceCreate gave no event source\n");
    return 1;
  }
  ombrix::AgentContext context{platform, std::move(event_source), {}, {}};
  ombrix::run_request_loop(STDIN_FILENO, stdout, [&context](ombrix::Command command) {
    return ombrix::dispatch(context, std::move(command));
  });
  return 0;
}
