// A `state`'s walk of each application the desktop suites meet, read pipelined
// and one call at a time, per listed element; the pipelined walk against an
// independent reader that descends only into showing objects, alternated in
// one run; and the longest a pipelined walk (a `state`'s) kept the agent
// waiting, which must stay within the walk's budget plus one messaging
// timeout. Starts each application itself, in a home of its own; one missing
// from the machine is skipped.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "adapters/linux_desktop/linux_platform.h"
#include "desktop/ax/element_collection.h"
#include "showing_reader.h"
#include "suite_processes.h"

namespace {

using Clock = std::chrono::steady_clock;
using ombrix::desktop::Accessibility;
using ombrix::desktop::AttributeReading;

constexpr int kMessagingTimeoutMs =
    static_cast<int>(ombrix::desktop::kAxMessagingTimeout * 1000.0F);
constexpr auto kLongestAllowedWait =
    ombrix::desktop::kWalkTimeBudget +
    std::chrono::duration<double>(ombrix::desktop::kAxMessagingTimeout);

struct SuiteApplication {
  const char* name;
  std::vector<std::string> command;  // "{home}" stands for the benchmark's home folder
};

const SuiteApplication kSuite[] = {
    {"gtk3_editor", {"mousepad", "--disable-server"}},
    {"gtk4_demo", {"gtk4-demo"}},
    {"qt5_editor", {"featherpad"}},
    {"gecko_browser",
     {"firefox-esr", "--no-remote", "--new-instance", "--profile", "{home}",
      "file://" OMBRIX_TEXT_PAGE}},
    {"office_writer",
     {"libreoffice", "--writer", "--norestore", "-env:UserInstallation=file://{home}/office"}},
};

// A home without an earlier run's session to restore, first-run pages or tips of the day.
const ombrix::testing::SuiteHome& home() {
  static const ombrix::testing::SuiteHome made("ombrix-bench");
  return made;
}

bool installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The application's process group, ended with it.
class Launched {
 public:
  explicit Launched(const std::vector<std::string>& arguments)
      : pid_(ombrix::testing::spawn_in_own_group(home().command(arguments))) {}
  ~Launched() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Launched(const Launched&) = delete;
  Launched& operator=(const Launched&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

struct Walked {
  std::size_t listed = 0;
  // Fewer when the budget cut the slower walk short.
  std::size_t listed_one_at_a_time = 0;
  Clock::duration took{};
};

// One `state`'s walk of `pid`'s frontmost window: preparing the application, then its
// elements on `screen`, within the walk's budget.
Walked walk(Accessibility& ax, ombrix::desktop::Pid pid, const ombrix::desktop::Rect& screen,
            AttributeReading reading) {
  const auto start = Clock::now();
  ombrix::desktop::WalkOptions options;
  options.deadline = ombrix::desktop::walk_deadline(start);
  options.visible = screen;
  options.reading = reading;
  Walked walked;
  if (const auto app = ombrix::desktop::prepare_app_for_collection(ax, pid)) {
    std::vector<ombrix::desktop::ElementHandle> references;
    ombrix::desktop::ElementCollection collection;
    ombrix::desktop::collect_elements(ax, app->root, options, references, collection);
    walked.listed = collection.elements.size();
  }
  walked.took = Clock::now() - start;
  return walked;
}

// The reader's whole read of the same window, as `walk` times the agent's.
struct Read {
  ombrix::bench::ShowingRead read;
  Clock::duration took{};
};

Read read_independently(ombrix::bench::ShowingReader& reader, ombrix::desktop::Pid pid,
                        ombrix::bench::ReaderFacts facts) {
  const auto start = Clock::now();
  Read read{reader.read_active_window(pid, facts, kMessagingTimeoutMs), {}};
  read.took = Clock::now() - start;
  return read;
}

ombrix::bench::ShowingReader* independent_reader() {
  static const std::unique_ptr<ombrix::bench::ShowingReader> connected =
      ombrix::bench::ShowingReader::connect();
  return connected.get();
}

ombrix::linux_desktop::LinuxPlatform* desktop() {
  static const std::unique_ptr<ombrix::linux_desktop::LinuxPlatform> connected = [] {
    std::string error;
    return ombrix::linux_desktop::LinuxPlatform::connect(&error);
  }();
  return connected.get();
}

void BM_StateOfSuiteApplication(benchmark::State& state, const SuiteApplication& application) {
  if (!installed(application.command.front())) {
    state.SkipWithError((application.command.front() + " is not installed; skipped").c_str());
    return;
  }
  if (!desktop() || !independent_reader()) {
    state.SkipWithError("no desktop session (run under scripts/linux-session)");
    return;
  }
  ombrix::desktop::Platform platform = desktop()->platform();
  Accessibility& ax = platform.accessibility;
  // Every call bounded as a `state` bounds them.
  const ombrix::desktop::ElementHandle system_wide = ax.create_system_wide();
  ax.set_messaging_timeout(system_wide, ombrix::desktop::kAxMessagingTimeout);
  // What a `state` walks: the elements on the main display.
  const ombrix::desktop::Rect screen =
      platform.window_server.display_bounds(platform.window_server.main_display_id());

  Launched launched(application.command);
  ombrix::desktop::Pid pid = 0;
  for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const auto frontmost = platform.workspace.frontmost_application();
    if (!frontmost) continue;
    const ombrix::desktop::Pid candidate = platform.workspace.process_identifier(frontmost);
    if (ombrix::testing::started_by(candidate, launched.pid()) &&
        walk(ax, candidate, screen, AttributeReading::kBatched).listed > 0) {
      pid = candidate;
      break;
    }
  }
  if (pid == 0) {
    state.SkipWithError(
        (std::string(application.name) + " showed no elements within 60 s").c_str());
    return;
  }
  // Let it finish building its window, then leave out the first reads: toolkits make their
  // accessible objects when first asked for them.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  walk(ax, pid, screen, AttributeReading::kBatched);
  walk(ax, pid, screen, AttributeReading::kOneByOne);
  read_independently(*independent_reader(), pid, ombrix::bench::ReaderFacts::kListed);

  double pipelined_us = 0;
  double one_at_a_time_us = 0;
  std::size_t listed = 0;
  // Fewer when the budget cut the slower walk short.
  std::size_t listed_one_at_a_time = 0;
  Clock::duration longest{};
  Clock::duration walked{};
  Clock::duration read{};
  Clock::duration read_places{};
  std::size_t read_objects = 0;
  std::size_t read_showing = 0;
  for (auto _ : state) {
    const Walked pipelined = walk(ax, pid, screen, AttributeReading::kBatched);
    const Read independent =
        read_independently(*independent_reader(), pid, ombrix::bench::ReaderFacts::kListed);
    const Read places =
        read_independently(*independent_reader(), pid, ombrix::bench::ReaderFacts::kPlace);
    const Walked one_by_one = walk(ax, pid, screen, AttributeReading::kOneByOne);
    walked += pipelined.took;
    read += independent.took;
    read_places += places.took;
    read_objects = independent.read.visited;
    read_showing = independent.read.showing;
    listed = pipelined.listed;
    listed_one_at_a_time = one_by_one.listed;
    const auto per_element_us = [](const Walked& one) {
      return std::chrono::duration<double, std::micro>(one.took).count() /
             static_cast<double>(std::max<std::size_t>(one.listed, 1));
    };
    pipelined_us += per_element_us(pipelined);
    one_at_a_time_us += per_element_us(one_by_one);
    // A `state` reads pipelined; one call at a time is bounded per element, not per call.
    longest = std::max(longest, pipelined.took);
  }
  ax.set_messaging_timeout(system_wide, 0);
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["elements"] = static_cast<double>(listed);
  state.counters["elements_one_at_a_time"] = static_cast<double>(listed_one_at_a_time);
  state.counters["us_per_element_pipelined"] = pipelined_us / iterations;
  state.counters["us_per_element_one_at_a_time"] = one_at_a_time_us / iterations;
  state.counters["ratio"] = one_at_a_time_us / std::max(pipelined_us, 1e-9);
  const double longest_ms = std::chrono::duration<double, std::milli>(longest).count();
  state.counters["longest_wait_ms"] = longest_ms;
  // A `state`'s walk against the reader that descends only into showing objects, asking what
  // a listing says of each, and against the same reader asking only where each is.
  const auto ms = [iterations](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() / iterations;
  };
  state.counters["walk_ms"] = ms(walked);
  state.counters["reader_ms"] = ms(read);
  state.counters["place_reader_ms"] = ms(read_places);
  state.counters["reader_objects"] = static_cast<double>(read_objects);
  state.counters["reader_showing"] = static_cast<double>(read_showing);
  state.counters["walk_to_reader"] = ms(walked) / std::max(ms(read), 1e-9);
  state.counters["walk_to_place_reader"] = ms(walked) / std::max(ms(read_places), 1e-9);
  if (longest > kLongestAllowedWait) {
    const std::string error = std::string(application.name) + " kept a walk waiting " +
                              std::to_string(longest_ms) +
                              " ms, more than the walk's budget plus one timeout";
    state.SkipWithError(error.c_str());
  }
}

[[maybe_unused]] const bool registered = [] {
  for (const SuiteApplication& application : kSuite) {
    benchmark::RegisterBenchmark(
        (std::string("BM_StateOfSuiteApplication/") + application.name).c_str(),
        [&application](benchmark::State& state) { BM_StateOfSuiteApplication(state, application); })
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
