// ombrix-computer: the desktop agent, one JSON request a line on standard input and one
// response a line on standard output, on the backend OMBRIX_BACKEND chooses (start_agent.h).

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "program_info.h"
#include "programs/start/start_agent.h"
#include "request_loop.h"

namespace {

constexpr char kProgram[] = "ombrix-computer";
constexpr char kUsage[] =
    "usage: ombrix-computer [--help | --version]\n"
    "The Ombrix desktop agent. The host app starts it without arguments and sends one JSON\n"
    "request per line on standard input; each gets one JSON response line on standard output\n"
    "(docs/protocol.md, docs/protocol.schema.json). The agent ends when its input does.\n"
    "  OMBRIX_SIM_SCENE=FILE          the simulated Mac with this scene (on a Mac: instead of\n"
    "                                 the Mac itself; elsewhere: instead of the built-in one)\n"
    "  OMBRIX_SIM_EVENTS=FILE         append every event the simulated Mac receives to FILE\n"
    "  OMBRIX_BACKEND=linux-desktop   off Apple: the X11 and AT-SPI desktop instead of the\n"
    "                                 simulated Mac (docs/linux-desktop.md)\n";

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = ombrix::answer_help_or_version(argc, argv, kProgram, kUsage)) {
    return *answered;
  }
  ombrix::prepare_standard_streams();
  return ombrix::run_agent(kProgram, [](ombrix::StartedAgent& agent) {
    ombrix::run_request_loop(STDIN_FILENO, stdout, [&agent](ombrix::Command command) {
      return agent.serve(std::move(command));
    });
  });
}
