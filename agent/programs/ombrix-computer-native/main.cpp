// ombrix-computer-native: the agent with its native adapters running over the
// stand-in, which the simulated Mac answers. It speaks exactly as
// ombrix-computer does on the same scene; at the end it also checks that every
// platform reference it received has been released (exit status 70 if not). An event
// log that could not be written ends it with status 1 before that check.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "adapters/native_mac/standin/native_over_standin.h"
#include "agent_context.h"
#include "dispatch.h"
#include "program_info.h"
#include "request_loop.h"

namespace {

constexpr char kProgram[] = "ombrix-computer-native";
constexpr int kExitUnreleased = 70;
constexpr char kUsage[] =
    "usage: ombrix-computer-native [--help | --version]\n"
    "The agent with its native Mac adapters over the stand-in of Apple's functions, which the\n"
    "simulated Mac answers: it speaks exactly as ombrix-computer does on the same scene\n"
    "(OMBRIX_SIM_SCENE, OMBRIX_SIM_EVENTS), and exits with 70 when a platform reference it\n"
    "received was never released.\n";

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = ombrix::answer_help_or_version(argc, argv, kProgram, kUsage)) {
    return *answered;
  }
  ombrix::prepare_standard_streams();
  std::string error;
  auto native = ombrix::standin::NativeOverStandin::from_environment(&error);
  if (!native) {
    std::fprintf(stderr, "%s: simulated Mac: %s\n", kProgram, error.c_str());
    return 1;
  }
  {
    const ombrix::desktop::Platform platform = native->platform();
    ombrix::desktop::EventSourceHandle event_source =
        platform.window_server.create_event_source(ombrix::desktop::kEventSourceStateHidSystem);
    if (!event_source) {
      std::fprintf(stderr, "%s: CGEventSourceCreate gave no event source\n", kProgram);
      return 1;
    }
    ombrix::AgentContext context{platform, std::move(event_source), {}, {}};
    ombrix::sim::SimulatedMac& mac = native->simulated().mac();
    ombrix::run_request_loop(STDIN_FILENO, stdout, [&context, &mac](ombrix::Command command) {
      mac.begin_request();  // the scene's changes due before this request
      return ombrix::dispatch(context, std::move(command));
    });
  }
  if (native->simulated().mac().log().failed()) return 1;
  if (const std::string unreleased = native->unreleased(); !unreleased.empty()) {
    std::fprintf(stderr, "%s: still referenced at the end: %s\n", kProgram, unreleased.c_str());
    return kExitUnreleased;
  }
  return 0;
}
