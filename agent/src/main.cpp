#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "dispatch.h"
#include "request_loop.h"
#include "simulated_start.h"

int main() {
  ombrix::prepare_standard_streams();
  std::unique_ptr<ombrix::AgentOnSimulatedMac> agent =
      ombrix::start_on_simulated_mac("ombrix-computer");
  if (!agent) return 1;
  ombrix::AgentContext& context = agent->context;
  ombrix::run_request_loop(STDIN_FILENO, stdout, [&context](ombrix::Command command) {
    return ombrix::dispatch(context, std::move(command));
  });
  return 0;
}
