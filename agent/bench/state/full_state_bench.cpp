// A whole state command on a 2560 x 1600 pixel Retina display (1280 x 800
// points) at the default maxEdge, and the three stages its screenshot spends
// most time in, each measured alone on the same picture: drawing the display,
// JPEG encoding, and Base64 plus writing the answer; and the cost of marks on a
// state command listing 300 elements, drawn on its screen as a real one shows
// them, and its two parts alone: drawing the marks and encoding the marked picture.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "adapters/simulated_mac/capture/jpeg_encoder.h"
#include "adapters/simulated_mac/capture/screen_renderer.h"
#include "adapters/simulated_mac/capture/simulated_screen_capture.h"
#include "adapters/simulated_mac/scene_loader.h"
#include "agent_context.h"
#include "desktop/capture/base64.h"
#include "desktop/capture/element_marks.h"
#include "desktop/state/state_command.h"
#include "json/writer.h"

namespace ombrix {
namespace {

// An editor with a dozen controls in front of two more windows.
constexpr const char* kScene = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1280, 800], "pixelWidth": 2560, "main": true}],
  "windows": [
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 1, "kCGWindowName": "Report.txt",
     "kCGWindowOwnerName": "Editor", "kCGWindowBounds": {"X": 80, "Y": 60, "Width": 900, "Height": 640}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 2, "kCGWindowName": "News",
     "kCGWindowOwnerName": "Browser", "kCGWindowBounds": {"X": 400, "Y": 120, "Width": 860, "Height": 660}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 3, "kCGWindowName": "Terminal",
     "kCGWindowOwnerName": "Shell", "kCGWindowBounds": {"X": 20, "Y": 400, "Width": 600, "Height": 380}}],
  "apps": [
    {"pid": 10, "name": "Editor", "bundleId": "com.example.editor", "ax": {"attributes": {
      "AXFocusedWindow": {"ref": "w"},
      "AXChildren": [{"id": "w", "attributes": {"AXRole": "AXWindow", "AXTitle": "Report.txt",
        "AXPosition": {"point": [80, 60]}, "AXSize": {"size": [900, 640]},
        "AXChildren": [
          {"attributes": {"AXRole": "AXButton", "AXTitle": "Save", "AXPosition": {"point": [100, 90]}, "AXSize": {"size": [60, 24]}}},
          {"attributes": {"AXRole": "AXButton", "AXTitle": "Open", "AXPosition": {"point": [170, 90]}, "AXSize": {"size": [60, 24]}}},
          {"attributes": {"AXRole": "AXPopUpButton", "AXTitle": "Font", "AXPosition": {"point": [240, 90]}, "AXSize": {"size": [120, 24]}}},
          {"attributes": {"AXRole": "AXCheckBox", "AXTitle": "Wrap", "AXValue": 1, "AXPosition": {"point": [370, 90]}, "AXSize": {"size": [60, 24]}}},
          {"attributes": {"AXRole": "AXSearchField", "AXPlaceholderValue": "Find", "AXPosition": {"point": [700, 90]}, "AXSize": {"size": [200, 24]}}},
          {"attributes": {"AXRole": "AXTextArea", "AXValue": "Quarterly figures", "AXFocused": true, "AXPosition": {"point": [100, 130]}, "AXSize": {"size": [860, 520]}}},
          {"attributes": {"AXRole": "AXStaticText", "AXValue": "Ln 1, Col 1", "AXPosition": {"point": [100, 660]}, "AXSize": {"size": [120, 20]}}},
          {"attributes": {"AXRole": "AXStaticText", "AXValue": "UTF-8", "AXPosition": {"point": [860, 660]}, "AXSize": {"size": [80, 20]}}}]}}]}}},
    {"pid": 20, "name": "Browser", "bundleId": "com.example.browser"},
    {"pid": 30, "name": "Shell", "bundleId": "com.example.shell"}],
  "frontmost": 10,
  "pointer": [500, 300]})";

struct Fixture {
  explicit Fixture(const std::string& scene = kScene)
      : mac(load(scene)),
        capture(mac),
        context{desktop::Platform{mac, mac, mac, capture}, {}, {}, {}} {}

  static sim::Scene load(const std::string& text) {
    std::string error;
    auto scene = sim::load_scene_text(text, &error);
    if (!scene) throw std::runtime_error(error);
    return std::move(*scene);
  }

  // The picture the capture draws for the default request: 1280 x 800 pixels, the editor's
  // window showing `controls`.
  static sim::RgbImage render(std::vector<sim::RenderedControl> controls = {}) {
    sim::ScreenPicture picture;
    picture.display = {0, 0, 1280, 800};
    picture.shows_cursor = true;
    picture.pointer = {500, 300};
    picture.windows = {{1, {80, 60, 900, 640}, "Report.txt", std::move(controls)},
                       {2, {400, 120, 860, 660}, "News", {}},
                       {3, {20, 400, 600, 380}, "Terminal", {}}};
    return sim::render_screen(picture, 1280, 800);
  }

  sim::SimulatedMac mac;
  sim::SimulatedScreenCapture capture;
  AgentContext context;
};

void BM_FullStateCommand(benchmark::State& state) {
  Fixture fixture;
  json::CountingSink sink;
  for (auto _ : state) {
    const Outcome outcome = desktop::run_state(fixture.context, StateCommand{});
    if (!outcome.ok()) {
      state.SkipWithError(outcome.error().message.c_str());
      break;
    }
    json::write_compact(*outcome, sink);
  }
  state.counters["answer_bytes"] =
      static_cast<double>(sink.written) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullStateCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

// 300 buttons in a grid over the editor's window, all listed.
std::vector<sim::RenderedControl> crowded_buttons() {
  std::vector<sim::RenderedControl> buttons;
  for (int i = 0; i < 300; ++i) {
    buttons.push_back(
        {{90.0 + (i % 20) * 44, 70.0 + (i / 20) * 40, 40, 30}, "Item " + std::to_string(i)});
  }
  return buttons;
}

// The scene with the buttons in the editor's accessibility tree and drawn in its window, as
// a real screen shows what it lists.
std::string crowded_scene() {
  std::string listed;
  std::string drawn;
  for (const sim::RenderedControl& button : crowded_buttons()) {
    const auto number = [](double value) { return std::to_string(static_cast<int>(value)); };
    const std::string x = number(button.bounds.x), y = number(button.bounds.y);
    const std::string w = number(button.bounds.width), h = number(button.bounds.height);
    listed += R"({"attributes": {"AXRole": "AXButton", "AXTitle": ")" + button.title +
              R"(", "AXPosition": {"point": [)" + x + "," + y + R"(]}, "AXSize": {"size": [)" + w +
              "," + h + "]}}},";
    if (!drawn.empty()) drawn += ",";
    drawn += R"({"title": ")" + button.title + R"(", "bounds": {"X": )" + x + R"(, "Y": )" + y +
             R"(, "Width": )" + w + R"(, "Height": )" + h + "}}";
  }
  std::string scene = kScene;
  const std::string anchor = R"("AXChildren": [
          {"attributes": {"AXRole": "AXButton", "AXTitle": "Save")";
  scene.replace(scene.find(anchor), anchor.size(),
                R"("AXChildren": [)" + listed +
                    R"( {"attributes": {"AXRole": "AXButton", "AXTitle": "Save")");
  const std::string window = R"("kCGWindowName": "Report.txt",)";
  scene.replace(scene.find(window), window.size(), window + R"( "controls": [)" + drawn + "],");
  return scene;
}

// A state command answering 300 elements, with and without marks on its 1280 px screenshot,
// alternated in each iteration; "ratio" is the marked command's processor time (of every thread:
// the capture draws on its own) over the plain one's, which holds on a busy machine where the
// wall clock does not.
void BM_MarksOverPlainState(benchmark::State& state) {
  Fixture crowded(crowded_scene());
  StateCommand plain;
  StateCommand marked;
  marked.marks = true;
  json::CountingSink sink;
  const auto process_time = [] {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  };
  double plain_time = 0, marked_time = 0;
  std::size_t listed = 0;
  for (auto _ : state) {
    for (const auto& [request, total] :
         {std::pair{&plain, &plain_time}, std::pair{&marked, &marked_time}}) {
      const double start = process_time();
      const Outcome outcome = desktop::run_state(crowded.context, *request);
      if (!outcome.ok()) {
        state.SkipWithError(outcome.error().message.c_str());
        return;
      }
      json::write_compact(*outcome, sink);
      *total += process_time() - start;
      listed = outcome->as_object().find("elements")->as_array().size();
    }
  }
  state.counters["listed"] = static_cast<double>(listed);
  state.counters["ratio"] = marked_time / plain_time;
  state.counters["plain_ms"] = plain_time * 1e3 / static_cast<double>(state.iterations());
  state.counters["marked_ms"] = marked_time * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MarksOverPlainState)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderDisplay(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) benchmark::DoNotOptimize(fixture.render());
}
BENCHMARK(BM_RenderDisplay)->Unit(benchmark::kMillisecond);

// Encodes `image` as a state's default quality does, once an iteration.
void encode_each_iteration(benchmark::State& state, const sim::RgbImage& image) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto jpeg = sim::encode_jpeg(image, 0.7);
    bytes = jpeg ? jpeg->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}

void BM_EncodeJpeg(benchmark::State& state) {
  Fixture fixture;
  const sim::RgbImage image = fixture.render();
  encode_each_iteration(state, image);
}
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMillisecond);

// The numbers and frames of a state answer's elements.
std::vector<desktop::ListedElement> listed_in(const json::Value& result) {
  std::vector<desktop::ListedElement> listed;
  for (const json::Value& element : result.as_object().find("elements")->as_array()) {
    const json::Object& object = element.as_object();
    const json::Object& frame = object.find("frame")->as_object();
    desktop::ListedElement entry;
    entry.id = object.find("id")->as_unsigned();
    entry.frame = {frame.find("x")->to_double(), frame.find("y")->to_double(),
                   frame.find("width")->to_double(), frame.find("height")->to_double()};
    listed.push_back(std::move(entry));
  }
  return listed;
}

// What a marked state adds, in its two parts, on the crowded state's picture: drawing its marks
// ("draw_ms") and encoding the marked picture against the same picture unmarked ("ratio" of
// the encodings, alternated in each iteration).
void BM_EncodeMarkedJpeg(benchmark::State& state) {
  Fixture crowded(crowded_scene());
  StateCommand listing;
  listing.screenshot = false;
  const Outcome outcome = desktop::run_state(crowded.context, listing);
  if (!outcome.ok()) {
    state.SkipWithError(outcome.error().message.c_str());
    return;
  }
  const sim::RgbImage plain = Fixture::render(crowded_buttons());
  const auto marks =
      desktop::element_marks(listed_in(*outcome), {0, 0, 1280, 800}, plain.width, plain.height);
  using Clock = std::chrono::steady_clock;
  Clock::duration drawing{}, marked_encoding{}, plain_encoding{};
  std::size_t marked_bytes = 0, plain_bytes = 0;
  for (auto _ : state) {
    sim::RgbImage image = plain;
    const auto start = Clock::now();
    desktop::draw_marks(desktop::PixelView::of(image), marks, {});
    const auto drawn = Clock::now();
    marked_bytes = sim::encode_jpeg(image, 0.7).value_or(std::vector<std::uint8_t>{}).size();
    const auto marked = Clock::now();
    plain_bytes = sim::encode_jpeg(plain, 0.7).value_or(std::vector<std::uint8_t>{}).size();
    drawing += drawn - start;
    marked_encoding += marked - drawn;
    plain_encoding += Clock::now() - marked;
  }
  const auto ms = [&](Clock::duration spent) {
    return std::chrono::duration<double, std::milli>(spent).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["marks"] = static_cast<double>(marks.size());
  state.counters["draw_ms"] = ms(drawing);
  state.counters["ratio"] = ms(marked_encoding) / ms(plain_encoding);
  state.counters["jpeg_bytes"] = static_cast<double>(marked_bytes);
  state.counters["plain_jpeg_bytes"] = static_cast<double>(plain_bytes);
}
BENCHMARK(BM_EncodeMarkedJpeg)->Unit(benchmark::kMillisecond);

void BM_Base64AndWrite(benchmark::State& state) {
  Fixture fixture;
  const auto jpeg = sim::encode_jpeg(fixture.render(), 0.7).value_or(std::vector<std::uint8_t>{});
  json::CountingSink sink;
  for (auto _ : state) {
    json::Object screenshot;
    screenshot.set("b64", desktop::base64_encode(jpeg));
    screenshot.set("mimeType", "image/jpeg");
    screenshot.set("width", 1280);
    screenshot.set("height", 800);
    json::write_compact(json::Value(std::move(screenshot)), sink);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(jpeg.size()));
}
BENCHMARK(BM_Base64AndWrite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrix
