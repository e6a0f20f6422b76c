// ombrix-computer-native: the agent with its native adapters running over the
// stand-in, which the simulated Mac answers. It speaks exactly as
// ombrix-computer does on the same scene; at the end it also checks that every
// platform reference it received has been released (exit status 70 if not). An event
// log that could not be written ends it with status 1 before that check.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "programs/start/standin_start.h"
#include "request_loop.h"

namespace {

constexpr char kProgram[] = "ombrix-computer-native";

}  // namespace

int main() {
  ombrix::prepare_standard_streams();
  const std::unique_ptr<ombrix::StartedAgent> agent =
      ombrix::standin::start_native_over_standin(kProgram);
  if (!agent) return 1;
  ombrix::run_request_loop(STDIN_FILENO, stdout, [&agent](ombrix::Command command) {
    return agent->serve(std::move(command));
  });
  return agent->finish();
}
