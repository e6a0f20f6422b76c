// ombrix-computer-native: the agent with its native adapters running over the
// stand-in, which the simulated Mac answers. It speaks exactly as
// ombrix-computer does on the same scene; at the end it also checks that every
// platform reference it received has been released (exit status 70 if not). An event
// log that could not be written ends it with status 1 before that check.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "program_info.h"
#include "programs/start/standin_start.h"
#include "request_loop.h"

namespace {

constexpr char kProgram[] = "ombrix-computer-native";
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
  const std::unique_ptr<ombrix::StartedAgent> agent =
      ombrix::standin::start_native_over_standin(kProgram);
  if (!agent) return 1;
  ombrix::run_request_loop(STDIN_FILENO, stdout, [&agent](ombrix::Command command) {
    return agent->serve(std::move(command));
  });
  return agent->finish();
}
