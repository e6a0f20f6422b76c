// The widget gallery's tree read through the adapter: every element's twelve
// walk attributes asked one call at a time (copy_attribute_value each) against
// one pipelined batch per element, reported per visited element; and one full
// screen capture with JPEG encoding. Starts gtk3-widget-factory itself.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "adapters/linux_desktop/linux_platform.h"
#include "adapters/linux_desktop/linux_screen_capture.h"
#include "adapters/simulated_mac/capture/jpeg_encoder.h"
#include "desktop/attributes/attributes.h"
#include "widget_gallery.h"

extern char** environ;

namespace ombrix::bench {

Gallery& gallery() {
  static Gallery started = [] {
    Gallery g;
    char program[] = "gtk3-widget-factory";
    char* argv[] = {program, nullptr};
    if (posix_spawnp(&g.pid, program, nullptr, nullptr, argv, environ) != 0) g.pid = -1;
    std::string error;
    g.desktop = ombrix::linux_desktop::LinuxPlatform::connect(&error);
    if (!g.desktop) return g;
    ombrix::desktop::Accessibility& ax = g.desktop->platform().accessibility;
    for (int tries = 0; tries < 200 && !g.window; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      desktop::ElementHandle app = ax.create_application(g.pid);
      if (!app) continue;
      ax.set_messaging_timeout(app, 1.0F);
      auto window = ax.copy_attribute_value(app, "AXMainWindow");
      if (window.value && window.value->element()) g.window = *window.value->element();
    }
    return g;
  }();
  return started;
}

}  // namespace ombrix::bench

namespace {

using ombrix::bench::Gallery;
using ombrix::bench::gallery;
using ombrix::desktop::ElementHandle;

const std::array<std::string, 12> kWalkAttributes = {
    "AXRole",  "AXSubrole",  "AXTitle", "AXDescription", "AXPlaceholderValue", "AXHelp",
    "AXValue", "AXPosition", "AXSize",  "AXEnabled",     "AXFocused",          "AXChildren"};

// Visits the tree under `node`, reading each element's attributes; the number visited.
long visit(ombrix::desktop::Accessibility& ax, const ElementHandle& node, bool pipelined) {
  std::optional<ombrix::desktop::PlatformValue> children;
  if (pipelined) {
    auto reads = ax.copy_multiple_attribute_values(node, kWalkAttributes);
    children = std::move(reads.back().value);
  } else {
    for (const std::string& attribute : kWalkAttributes) {
      auto read = ax.copy_attribute_value(node, attribute);
      if (attribute == "AXChildren") children = std::move(read.value);
    }
  }
  long visited = 1;
  if (children) {
    for (const ElementHandle* child : ombrix::desktop::element_list(*children)) {
      visited += visit(ax, *child, pipelined);
    }
  }
  return visited;
}

// The CPU time a process has used so far (user and system), in milliseconds.
double cpu_ms_of(pid_t pid) {
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!file) return 0;
  char text[1024] = {};
  const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  // Fields 14 and 15 (utime, stime) follow the command name's closing parenthesis.
  const char* after_name = std::strrchr(text, ')');
  if (length == 0 || !after_name) return 0;
  unsigned long user = 0;
  unsigned long system = 0;
  if (std::sscanf(after_name + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                  &system) != 2) {
    return 0;
  }
  return static_cast<double>(user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// How often this process has given up the processor to wait so far.
long voluntary_switches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

void read_gallery(benchmark::State& state, bool pipelined) {
  Gallery& g = gallery();
  if (!g.window) {
    state.SkipWithError("gtk3-widget-factory did not come up");
    return;
  }
  ombrix::desktop::Accessibility& ax = g.desktop->platform().accessibility;
  // The first read of the tree is left out: the toolkit makes its accessible objects when
  // first asked for them, which would go to whichever read came first.
  visit(ax, g.window, pipelined);
  long visited = 0;
  std::chrono::steady_clock::duration spent{};
  const double app_before = cpu_ms_of(g.pid);
  const long waits_before = voluntary_switches();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    visited = visit(ax, g.window, pipelined);
    spent += std::chrono::steady_clock::now() - start;
  }
  const double app_spent = cpu_ms_of(g.pid) - app_before;
  const long waits = voluntary_switches() - waits_before;
  state.counters["elements"] = static_cast<double>(visited);
  // Wall milliseconds per visited element: the reads wait on the application.
  state.counters["ms_per_element"] =
      std::chrono::duration<double, std::milli>(spent).count() /
      (static_cast<double>(visited) * static_cast<double>(state.iterations()));
  const double elements_read =
      static_cast<double>(visited) * static_cast<double>(state.iterations());
  state.counters["app_cpu_ms_per_element"] = app_spent / elements_read;
  // Times the reader slept waiting for answers, whatever the load: it wakes for each
  // arrival of answers, so a round trip of several calls may cost more than one.
  state.counters["waits_per_element"] = static_cast<double>(waits) / elements_read;
}

void BM_ReadGalleryOneCallAtATime(benchmark::State& state) {
  read_gallery(state, false);
}
void BM_ReadGalleryPipelined(benchmark::State& state) {
  read_gallery(state, true);
}
BENCHMARK(BM_ReadGalleryOneCallAtATime)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadGalleryPipelined)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CaptureDisplay(benchmark::State& state) {
  Gallery& g = gallery();
  ombrix::desktop::ScreenCapture& capture = g.desktop->platform().screen_capture;
  ombrix::desktop::ShareableContentHandle content;
  capture.get_shareable_content(false, true, [&](auto handle, auto) { content = handle; });
  const auto displays = capture.displays(content);
  const auto filter = capture.create_filter(displays.front().display, {});
  const bool encode = state.range(0) != 0;
  for (auto _ : state) {
    ombrix::desktop::ImageHandle image;
    capture.capture_image(filter, {1280, 800, true, std::nullopt},
                          [&](auto handle, auto) { image = handle; });
    if (encode) benchmark::DoNotOptimize(capture.encode_jpeg(image, 0.8));
  }
}
BENCHMARK(BM_CaptureDisplay)->Arg(0)->Arg(1)->ArgNames({"jpeg"})->Unit(benchmark::kMillisecond);

// What making a 2560 x 1600 screen's pixels a state's 1280 x 800 picture costs (libyuv's
// conversion and box filter) next to encoding the result, the floor of a scaled screenshot
// being the grab plus that encoding. The large screen is the gallery's grab doubled, made
// once; "ratio" is picture plus encoding over encoding alone, alternated in each iteration.
// "scale_ms" is the picture alone.
void BM_ScaleAgainstEncode(benchmark::State& state) {
  Gallery& g = gallery();
  ombrix::desktop::ScreenCapture& capture = g.desktop->platform().screen_capture;
  ombrix::desktop::ShareableContentHandle content;
  capture.get_shareable_content(false, true, [&](auto handle, auto) { content = handle; });
  const auto displays = capture.displays(content);
  const auto filter = capture.create_filter(displays.front().display, {});
  ombrix::desktop::ImageHandle grabbed;
  capture.capture_image(filter, {1280, 800, true, std::nullopt},
                        [&](auto handle, auto) { grabbed = handle; });
  constexpr std::size_t kWidth = 2560, kHeight = 1600;
  std::vector<std::uint8_t> server(kWidth * kHeight * 4);
  capture.draw_on_pixels(grabbed, [&](ombrix::desktop::PixelView view) {
    for (std::size_t y = 0; y < kHeight; ++y) {
      for (std::size_t x = 0; x < kWidth; ++x) {
        const std::uint8_t* from =
            view.data + (y / 2) * view.stride + (x / 2) * view.bytes_per_pixel;
        std::uint8_t* to = &server[(y * kWidth + x) * 4];
        std::reverse_copy(from, from + 3, to);  // blue first, as the server has them
      }
    }
  });
  const ombrix::linux_desktop::ServerPixels large{server.data(), kWidth, kHeight, kWidth * 4};
  const ombrix::sim::RgbImage small = ombrix::linux_desktop::rgb_picture(large, 1280, 800);
  using Clock = std::chrono::steady_clock;
  Clock::duration scaling{}, scaled_encoding{}, encoding{};
  for (auto _ : state) {
    auto start = Clock::now();
    const ombrix::sim::RgbImage scaled = ombrix::linux_desktop::rgb_picture(large, 1280, 800);
    const auto scaled_at = Clock::now();
    benchmark::DoNotOptimize(ombrix::sim::encode_jpeg(scaled, 0.8));
    const auto encoded_at = Clock::now();
    scaling += scaled_at - start;
    scaled_encoding += encoded_at - start;
    start = Clock::now();
    benchmark::DoNotOptimize(ombrix::sim::encode_jpeg(small, 0.8));
    encoding += Clock::now() - start;
  }
  const auto ms = [&](Clock::duration spent) {
    return std::chrono::duration<double, std::milli>(spent).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["scale_ms"] = ms(scaling);
  state.counters["encode_ms"] = ms(encoding);
  state.counters["ratio"] = ms(scaled_encoding) / ms(encoding);
}
BENCHMARK(BM_ScaleAgainstEncode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gallery().pid > 0) {
    kill(gallery().pid, SIGTERM);
    waitpid(gallery().pid, nullptr, 0);
  }
  return 0;
}
