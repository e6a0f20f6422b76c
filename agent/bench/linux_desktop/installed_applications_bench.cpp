// What identifying a `state`'s windows costs as the installed applications grow:
// the owners of 8 windows among 336 desktop entries against 1 window among 36,
// each owner named and identified as a `state` names it (its entry's Name and
// id, matched against every entry). Starts the yad windows itself, in data
// folders of its own.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "adapters/linux_desktop/linux_platform.h"
#include "desktop/apps/running_app.h"
#include "suite_processes.h"

namespace {

using Clock = std::chrono::steady_clock;

// A data folder with `count` entries shaped like installed ones: translated names and
// comments, none of them the windows' own.
std::filesystem::path data_folder(const std::string& name, int count) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("ombrix-bench-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "applications");
  for (int i = 0; i < count; ++i) {
    std::ofstream file(folder / "applications" / ("bench-" + std::to_string(i) + ".desktop"));
    file << "[Desktop Entry]\nType=Application\nName=Bench " << i << "\nExec=bench-" << i
         << " %U\nIcon=bench\nCategories=Utility;\n";
    for (const char* language : {"de", "es", "fr", "it", "ja", "nl", "pl", "pt", "ru", "zh_CN"}) {
      file << "Name[" << language << "]=Bench " << i << "\nComment[" << language
           << "]=An application to measure with\n";
    }
    file << "\n[Desktop Action new-window]\nName=New Window\nExec=bench-" << i << " --new\n";
  }
  return folder;
}

struct Windows {
  std::vector<pid_t> pids;
  ~Windows() {
    for (pid_t pid : pids) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// Milliseconds to name and identify the owners of `pids`' windows, as a `state` does for
// each window it lists; the first round, which reads the entries, left out.
double identify_ms(ombrix::desktop::Workspace& workspace, const std::vector<pid_t>& pids,
                   int rounds) {
  const auto round = [&] {
    for (pid_t pid : pids) benchmark::DoNotOptimize(ombrix::desktop::window_owner(workspace, pid));
  };
  round();
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) round();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
}

void BM_IdentifyWindowsAmongEntries(benchmark::State& state) {
  std::string error;
  const auto desktop = ombrix::linux_desktop::LinuxPlatform::connect(&error);
  if (!desktop) {
    state.SkipWithError("no desktop session (run under scripts/linux-session)");
    return;
  }
  ombrix::desktop::Workspace& workspace = desktop->platform().workspace;
  const auto few = data_folder("few", 36);
  const auto many = data_folder("many", 336);
  const auto empty = data_folder("none", 0);

  Windows windows;
  for (int i = 0; i < 8; ++i) {
    windows.pids.push_back(ombrix::testing::spawn_in_own_group(
        {"yad", "--title=bench " + std::to_string(i), "--text=bench"}));
  }
  const auto listed = [&] {
    return std::all_of(windows.pids.begin(), windows.pids.end(), [&](pid_t pid) {
      const auto apps = workspace.running_applications();
      return std::any_of(apps.begin(), apps.end(),
                         [&](const auto& app) { return workspace.process_identifier(app) == pid; });
    });
  };
  for (const auto until = Clock::now() + std::chrono::seconds(30);
       !listed() && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!listed()) {
    state.SkipWithError("the yad windows did not come up within 30 s");
    return;
  }
  // The windows' own toolkit needs the system's data folders; only the agent reads these.
  const std::string system_dirs = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
  const char* data_home = std::getenv("XDG_DATA_HOME");
  const std::string user_dir = data_home ? data_home : "";
  ::setenv("XDG_DATA_DIRS", empty.c_str(), 1);
  const std::vector<pid_t> one(windows.pids.begin(), windows.pids.begin() + 1);
  double small_ms = 0;
  double large_ms = 0;
  for (auto _ : state) {
    ::setenv("XDG_DATA_HOME", few.c_str(), 1);
    small_ms += identify_ms(workspace, one, 20);
    ::setenv("XDG_DATA_HOME", many.c_str(), 1);
    large_ms += identify_ms(workspace, windows.pids, 20);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["ms_1_window_36_entries"] = small_ms / iterations;
  state.counters["ms_8_windows_336_entries"] = large_ms / iterations;
  state.counters["ratio"] = large_ms / std::max(small_ms, 1e-9);
  const auto restore = [](const char* name, const std::string& value) {
    value.empty() ? ::unsetenv(name) : ::setenv(name, value.c_str(), 1);
  };
  restore("XDG_DATA_DIRS", system_dirs);
  restore("XDG_DATA_HOME", user_dir);
  for (const auto& folder : {few, many, empty}) std::filesystem::remove_all(folder);
}
BENCHMARK(BM_IdentifyWindowsAmongEntries)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
