// ombrix-computer on a Mac: the native adapters behind the four ports, or the
// simulated Mac when OMBRIX_SIM_SCENE names a scene. The request loop runs on
// a thread of its own while the main thread turns the main run loop
// (native_start.h says why). The process ends when the request loop does.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "program_info.h"
#include "programs/start/native_start.h"
#include "request_loop.h"

namespace {

constexpr char kProgram[] = "ombrix-computer";
constexpr char kUsage[] =
    "usage: ombrix-computer [--help | --version]\n"
    "The Ombrix desktop agent. The host app starts it without arguments and sends one JSON\n"
    "request per line on standard input; each gets one JSON response line on standard output\n"
    "(docs/protocol.md, docs/protocol.schema.json). The agent ends when its input does.\n"
    "  OMBRIX_SIM_SCENE=FILE    serve the simulated Mac with this scene instead of this Mac\n"
    "  OMBRIX_SIM_EVENTS=FILE   with a scene: append every posted event to FILE\n";

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = ombrix::answer_help_or_version(argc, argv, kProgram, kUsage)) {
    return *answered;
  }
  ombrix::prepare_standard_streams();
  std::unique_ptr<ombrix::mac::AgentOnMac> agent = ombrix::mac::start_agent_on_mac(kProgram);
  if (!agent) return 1;
  ombrix::mac::serve_beside_main_run_loop([&agent] {
    ombrix::run_request_loop(STDIN_FILENO, stdout, [&agent](ombrix::Command command) {
      return agent->serve(std::move(command));
    });
  });
  return 0;
}
