// ombrix-computer: the desktop agent, one JSON request a line on standard input and one
// response a line on standard output, on the backend OMBRIX_BACKEND chooses (start_agent.h).

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "programs/start/start_agent.h"
#include "request_loop.h"

int main() {
  ombrix::prepare_standard_streams();
  return ombrix::run_agent("ombrix-computer", [](ombrix::StartedAgent& agent) {
    ombrix::run_request_loop(STDIN_FILENO, stdout, [&agent](ombrix::Command command) {
      return agent.serve(std::move(command));
    });
  });
}
