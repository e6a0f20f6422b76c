#include "programs/start/start_agent.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "programs/start/simulated_start.h"
#if defined(__APPLE__)
#include "programs/start/native_start.h"
#endif
#ifdef OMBRIX_LINUX_DESKTOP
#include "programs/start/linux_start.h"
#endif

namespace ombrix {
namespace {

#if defined(__APPLE__)
constexpr const char* kBackends = "native-mac, simulated-mac or linux-desktop";
#else
constexpr const char* kBackends = "simulated-mac or linux-desktop";
#endif

std::unique_ptr<StartedAgent> start_chosen_backend(const std::string& program) {
  const char* chosen = std::getenv("OMBRIX_BACKEND");
  const std::string backend = chosen != nullptr ? chosen : "";
#if defined(__APPLE__)
  if (backend.empty()) return mac::start_on_mac(program);
  if (backend == "native-mac") return mac::start_native_mac(program);
#endif
  if (backend.empty() || backend == "simulated-mac") return start_on_simulated_mac(program);
  if (backend == "linux-desktop") {
#ifdef OMBRIX_LINUX_DESKTOP
    return linux_desktop::start_on_linux_desktop(program);
#else
    std::fprintf(stderr,
                 "%s: this build has no Linux desktop backend (its X11 and AT-SPI development "
                 "files were missing)\n",
                 program.c_str());
    return nullptr;
#endif
  }
  std::fprintf(stderr, "%s: unknown OMBRIX_BACKEND %s (%s)\n", program.c_str(), backend.c_str(),
               kBackends);
  return nullptr;
}

}  // namespace

int run_agent(std::string_view program, const std::function<void(StartedAgent&)>& serve) {
  const std::unique_ptr<StartedAgent> agent = start_chosen_backend(std::string(program));
  if (!agent) return 1;
#if defined(__APPLE__)
  mac::serve_beside_main_run_loop([&serve, &agent] { serve(*agent); });
#else
  serve(*agent);
#endif
  return agent->finish();
}

}  // namespace ombrix
