// Throughput and small-message latency through ombrix-chrome-host, each measured beside
// `socat - UNIX-CONNECT:<path>` doing the same job in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "byte_pump.h"
#include "child_process.h"
#include "temp_dir.h"
#include "unix_listener.h"

namespace {

constexpr std::size_t kStreamBytes = std::size_t{1} << 30;
constexpr std::size_t kMessageBytes = 64;

enum class Program { kRelay, kSocat };

// One relay process connected to a stand-in app socket.
class Connection {
 public:
  explicit Connection(Program program) : listener_(dir_.path() + "/app.sock") {
    const std::vector<std::string> argv =
        program == Program::kRelay
            ? std::vector<std::string>{OMBRIX_CHROME_HOST_PATH, listener_.path()}
            : std::vector<std::string>{"socat", "-", "UNIX-CONNECT:" + listener_.path()};
    process_.emplace(argv);
    app_ = listener_.accept();
  }
  ~Connection() {
    process_->input().reset();
    app_.reset();
    process_->wait();
  }

  bool connected() const { return app_.valid(); }
  // CPU time the relaying process has used so far, from /proc (Linux); negative elsewhere.
  double cpu_seconds() const {
    std::ifstream stat("/proc/" + std::to_string(process_->pid()) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return -1;
    // After the parenthesised name: state is field 3, user and system time fields 14 and 15.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skipped;
    for (int field = 3; field < 14; ++field) fields >> skipped;
    double user_ticks = 0;
    double system_ticks = 0;
    fields >> user_ticks >> system_ticks;
    return (user_ticks + system_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  int browser_in() { return process_->input().get(); }
  int browser_out() { return process_->output().get(); }
  int app() const { return app_.get(); }

 private:
  TempDir dir_;
  UnixListener listener_;
  std::optional<ChildProcess> process_;
  UniqueFd app_;
};

bool write_all(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool read_exactly(int fd, unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Writes `total` bytes into `from` on a second thread while this one reads them from `to`.
bool stream(int from, int to, std::size_t total) {
  const std::vector<unsigned char> chunk = patterned_bytes(1 << 20, 5);
  std::thread writer([&] {
    for (std::size_t sent = 0; sent < total; sent += chunk.size()) {
      if (!write_all(from, chunk.data(), chunk.size())) return;
    }
  });
  std::vector<unsigned char> sink(256 * 1024);
  std::size_t received = 0;
  while (received < total) {
    const ssize_t got = read(to, sink.data(), sink.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    received += static_cast<std::size_t>(got);
  }
  writer.join();
  return received == total;
}

// The relaying process's own CPU time per iteration: steadier than wall time on a busy machine.
void report_cpu(benchmark::State& state, double before, double after) {
  if (before < 0 || after < 0) return;
  state.counters["relay_cpu_s"] =
      benchmark::Counter(after - before, benchmark::Counter::kAvgIterations);
}

enum class Direction { kBrowserToApp, kAppToBrowser };

void BM_Stream(benchmark::State& state, Program program, Direction direction) {
  Connection connection(program);
  if (!connection.connected()) return state.SkipWithError("no connection");
  const bool up = direction == Direction::kBrowserToApp;
  const int from = up ? connection.browser_in() : connection.app();
  const int to = up ? connection.app() : connection.browser_out();
  const double cpu_before = connection.cpu_seconds();
  for (auto _ : state) {
    if (!stream(from, to, kStreamBytes)) return state.SkipWithError("stream broke off");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kStreamBytes));
  report_cpu(state, cpu_before, connection.cpu_seconds());
}

// A small message from the browser to the app, which sends it straight back.
void BM_RoundTrip(benchmark::State& state, Program program) {
  Connection connection(program);
  if (!connection.connected()) return state.SkipWithError("no connection");
  std::vector<unsigned char> message = patterned_bytes(kMessageBytes, 6);
  std::vector<unsigned char> echo(kMessageBytes);
  const double cpu_before = connection.cpu_seconds();
  for (auto _ : state) {
    if (!write_all(connection.browser_in(), message.data(), message.size()) ||
        !read_exactly(connection.app(), echo.data(), echo.size()) ||
        !write_all(connection.app(), echo.data(), echo.size()) ||
        !read_exactly(connection.browser_out(), message.data(), message.size())) {
      return state.SkipWithError("round trip broke off");
    }
  }
  report_cpu(state, cpu_before, connection.cpu_seconds());
}

}  // namespace

// 1 GiB a run; compare each relay row with the socat row below it.
BENCHMARK_CAPTURE(BM_Stream, browser_to_app_relay, Program::kRelay, Direction::kBrowserToApp)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Stream, browser_to_app_socat, Program::kSocat, Direction::kBrowserToApp)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Stream, app_to_browser_relay, Program::kRelay, Direction::kAppToBrowser)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Stream, app_to_browser_socat, Program::kSocat, Direction::kAppToBrowser)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RoundTrip, relay, Program::kRelay)->UseRealTime();
BENCHMARK_CAPTURE(BM_RoundTrip, socat, Program::kSocat)->UseRealTime();

BENCHMARK_MAIN();
