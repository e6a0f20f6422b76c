#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "adapters/simulated_mac/default_scene.h"
#include "dispatch.h"
#include "json/writer.h"
#include "protocol/response.h"
#include "request_loop.h"
#include "simulated_agent.h"

namespace ombrix {
namespace {

// A descriptor holding `text`, rewound for every pass of the loop.
class InputFile {
 public:
  explicit InputFile(const std::string& text) : file_(std::tmpfile()) {
    if (file_ == nullptr || std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
        std::fflush(file_) != 0) {
      throw std::runtime_error("cannot write the benchmark input");
    }
  }
  ~InputFile() { std::fclose(file_); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int rewound() {
    const int fd = fileno(file_);
    ::lseek(fd, 0, SEEK_SET);
    return fd;
  }

 private:
  std::FILE* file_;
};

class NullOutput {
 public:
  NullOutput() : file_(std::fopen("/dev/null", "w")) {}
  ~NullOutput() { std::fclose(file_); }
  NullOutput(const NullOutput&) = delete;
  NullOutput& operator=(const NullOutput&) = delete;
  std::FILE* get() { return file_; }

 private:
  std::FILE* file_;
};

std::string base64_like(std::size_t size) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text(size, '=');
  std::uint32_t state = 12345;
  for (char& c : text) {
    state = state * 1103515245u + 12345u;
    c = kAlphabet[(state >> 16) % 64];
  }
  return text;
}

// Small requests through the agent's own loop: read, parse, decode, dispatch, write, flush.
void BM_SmallRequestRoundTrip(benchmark::State& state) {
  constexpr int kRequests = 10'000;
  std::string input;
  for (int i = 0; i < kRequests; ++i) input += "{\"cmd\":\"permissions\",\"id\":7}\n";
  InputFile file(input);
  NullOutput output;
  test::SimulatedAgent agent(sim::default_scene());
  const Dispatch handlers = [&context = agent.context()](Command command) {
    return dispatch(context, std::move(command));
  };
  for (auto _ : state) run_request_loop(file.rewound(), output.get(), handlers);
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_SmallRequestRoundTrip)->Unit(benchmark::kMillisecond);

constexpr std::size_t kScreenshotBytes = 4u << 20;

json::Value screenshot_envelope(const std::string& data) {
  json::Object result;
  result.set("screenshot", data);
  result.set("snapshot", 1);
  return build_response(7, json::Value(std::move(result)));
}

// CPU time of this thread: the machine is shared, so wall time would count other work.
double thread_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A state-sized response written as the loop writes it, into memory. The counter
// "memcpy_ratio" is its CPU time over that of copying the same bytes, measured alongside.
void BM_WriteLargeEnvelope(benchmark::State& state) {
  const std::string data = base64_like(kScreenshotBytes);
  const json::Value envelope = screenshot_envelope(data);
  json::StringSink sink;
  sink.text.reserve(kScreenshotBytes + 4096);
  const double writing_start = thread_seconds();
  for (auto _ : state) {
    sink.text.clear();
    write_response_line(envelope, sink);
    benchmark::DoNotOptimize(sink.text.data());
  }
  const double writing = thread_seconds() - writing_start;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kScreenshotBytes));

  std::vector<char> copy(kScreenshotBytes);
  const double copying_start = thread_seconds();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    std::memcpy(copy.data(), data.data(), data.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  const double copying = thread_seconds() - copying_start;
  state.counters["memcpy_ratio"] = writing / copying;
}
BENCHMARK(BM_WriteLargeEnvelope)->Unit(benchmark::kMillisecond);

// The same envelope through the stdio sink the loop uses for standard output.
void BM_WriteLargeEnvelopeToFile(benchmark::State& state) {
  const json::Value envelope = screenshot_envelope(base64_like(kScreenshotBytes));
  NullOutput output;
  json::FileSink sink(output.get());
  for (auto _ : state) {
    write_response_line(envelope, sink);
    std::fflush(output.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kScreenshotBytes));
}
BENCHMARK(BM_WriteLargeEnvelopeToFile)->Unit(benchmark::kMillisecond);

// A request carrying a 1 MiB string through the loop's reading path: 8 KiB reads, UTF-8
// and blank-line checks, parsing and decoding. The handler is a stand-in that does nothing,
// so only reading is measured.
void BM_ReadLargeRequest(benchmark::State& state) {
  const std::string line = R"({"cmd":"type","id":1,"text":")" + base64_like(1u << 20) + "\"}\n";
  InputFile file(line);
  NullOutput output;
  const Dispatch ignore = [](Command) -> Outcome { return json::Value(); };
  for (auto _ : state) run_request_loop(file.rewound(), output.get(), ignore);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_ReadLargeRequest)->Unit(benchmark::kMillisecond);

// A 2.4 MB request of 200,000 members whose names arrive in descending order, through the
// loop's reading path. The counter "ascending_ratio" is its CPU time over that of the same
// members in ascending order, measured alongside; building objects must not depend on the order.
std::string many_members_request(bool descending) {
  constexpr int kMembers = 200'000;
  std::string line = R"({"cmd":"type","id":1)";
  char name[16];
  for (int i = 0; i < kMembers; ++i) {
    std::snprintf(name, sizeof name, "m%06d", descending ? kMembers - 1 - i : i);
    line += ",\"";
    line += name;
    line += "\":0";
  }
  return line + "}\n";
}

void BM_ReadManyMembersDescending(benchmark::State& state) {
  InputFile descending(many_members_request(true));
  InputFile ascending(many_members_request(false));
  NullOutput output;
  const Dispatch ignore = [](Command) -> Outcome { return json::Value(); };
  const double descending_start = thread_seconds();
  for (auto _ : state) run_request_loop(descending.rewound(), output.get(), ignore);
  const double descending_time = thread_seconds() - descending_start;

  const double ascending_start = thread_seconds();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    run_request_loop(ascending.rewound(), output.get(), ignore);
  }
  const double ascending_time = thread_seconds() - ascending_start;
  state.counters["ascending_ratio"] = descending_time / ascending_time;
}
BENCHMARK(BM_ReadManyMembersDescending)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrix
