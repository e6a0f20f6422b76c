#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "dispatch.h"
#include "program_info.h"
#include "programs/start/simulated_start.h"
#include "request_loop.h"
#ifdef OMBRIX_LINUX_DESKTOP
#include "programs/start/linux_start.h"
#endif

namespace {

constexpr const char* kProgram = "ombrix-computer";
constexpr char kUsage[] =
    "usage: ombrix-computer [--help | --version]\n"
    "The Ombrix desktop agent. The host app starts it without arguments and sends one JSON\n"
    "request per line on standard input; each gets one JSON response line on standard output\n"
    "(docs/protocol.md, docs/protocol.schema.json). The agent ends when its input does.\n"
    "  OMBRIX_BACKEND=simulated-mac   the simulated Mac (the default; docs/simulated-mac.md)\n"
    "  OMBRIX_BACKEND=linux-desktop   the X11 and AT-SPI desktop (docs/linux-desktop.md)\n"
    "  OMBRIX_SIM_SCENE=FILE          the simulated Mac's scene instead of the built-in one\n"
    "  OMBRIX_SIM_EVENTS=FILE         append every posted event and side effect to FILE\n";

void serve(const ombrix::Dispatch& dispatch) {
  ombrix::run_request_loop(STDIN_FILENO, stdout, dispatch);
}

}  // namespace

// OMBRIX_BACKEND chooses what stands behind the ports: the simulated Mac
// unless "linux-desktop" asks for the X11 and AT-SPI desktop.
int main(int argc, char** argv) {
  if (const auto answered = ombrix::answer_help_or_version(argc, argv, kProgram, kUsage)) {
    return *answered;
  }
  ombrix::prepare_standard_streams();
  const char* chosen = std::getenv("OMBRIX_BACKEND");
  const std::string_view backend = chosen && *chosen ? chosen : "simulated-mac";
  if (backend == "simulated-mac") {
    std::unique_ptr<ombrix::AgentOnSimulatedMac> agent = ombrix::start_on_simulated_mac(kProgram);
    if (!agent) return 1;
    serve([&agent](ombrix::Command command) {
      return ombrix::serve_on_simulated_mac(*agent, std::move(command));
    });
    return agent->simulated->mac().log().failed() ? 1 : 0;
  }
  if (backend == "linux-desktop") {
#ifdef OMBRIX_LINUX_DESKTOP
    std::unique_ptr<ombrix::linux_desktop::AgentOnLinuxDesktop> agent =
        ombrix::linux_desktop::start_on_linux_desktop(kProgram);
    if (!agent) return 1;
    serve([&context = agent->context](ombrix::Command command) {
      return ombrix::dispatch(context, std::move(command));
    });
    return 0;
#else
    std::fprintf(stderr,
                 "%s: this build has no Linux desktop backend (its X11 and AT-SPI development "
                 "files were missing)\n",
                 kProgram);
    return 1;
#endif
  }
  std::fprintf(stderr, "%s: unknown OMBRIX_BACKEND %.*s (simulated-mac or linux-desktop)\n",
               kProgram, static_cast<int>(backend.size()), backend.data());
  return 1;
}
