#include <unistd.h>

#include <cstdio>
#include <utility>

#include "agent_context.h"
#include "dispatch.h"
#include "request_loop.h"

int main() {
  ombrix::prepare_standard_streams();
  ombrix::AgentContext context;
  ombrix::run_request_loop(STDIN_FILENO, stdout, [&context](ombrix::Command command) {
    return ombrix::dispatch(context, std::move(command));
  });
  return 0;
}
