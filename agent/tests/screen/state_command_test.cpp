#include "desktop/state/state_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "desktop/safeguards/password_managers.h"
#include "json/writer.h"
#include "simulated_agent.h"
#include "state_scene.h"

namespace ombrix::desktop {
namespace {

using namespace std::chrono_literals;
using test::state_scene;

StateCommand request(bool screenshot = false) {
  StateCommand command;
  command.screenshot = screenshot;
  return command;
}

json::Object result_of(const Outcome& outcome) {
  if (!outcome.ok()) {
    ADD_FAILURE() << "state failed: " << outcome.error().message;
    return {};
  }
  return outcome.value().as_object();
}

std::string member(const json::Object& result, std::string_view name) {
  const json::Value* value = result.find(name);
  return value != nullptr ? json::to_compact_string(*value) : "<absent>";
}

TEST(StateCommandTest, AnswersWithTheWholeScreenState) {
  test::SimulatedAgent agent(state_scene());
  configure(agent.context(), {"com.pm"});
  const json::Object result = result_of(run_state(agent.context(), request(true)));

  EXPECT_EQ(member(result, "display"),
            R"({"height":800,"id":1,"main":true,"scale":2.0,"width":1000,"x":0,"y":0})");
  EXPECT_EQ(member(result, "displays"),
            R"([{"height":800,"id":1,"main":true,"scale":2.0,"width":1000,"x":0,"y":0},)"
            R"({"height":800,"id":2,"main":false,"scale":1.0,"width":1000,"x":1000,"y":0}])");
  EXPECT_EQ(member(result, "windows"),
            R"([{"app":"Editor","bounds":{"height":300,"width":400,"x":100,"y":100},)"
            R"("bundleId":"com.editor","display":1,"id":101,"pid":10,"title":"Doc"},)"
            R"({"app":"Viewer","bounds":{"height":400,"width":500,"x":1200,"y":100},)"
            R"("bundleId":"com.viewer","display":2,"id":102,"pid":20,"title":"Photo"}])");
  EXPECT_EQ(member(result, "permissions"),
            R"({"accessibility":true,"screenRecording":true,"secureInput":false})");
  EXPECT_EQ(member(result, "frontmost"),
            R"({"bundleId":"com.editor","name":"Editor","passwordManager":false,"pid":10})");
  EXPECT_EQ(member(result, "snapshot"), "1");
  EXPECT_EQ(
      member(result, "elements"),
      R"([{"frame":{"height":30,"width":80,"x":120,"y":340},"id":1,"label":"OK","role":"Button"},)"
      R"({"focused":true,"frame":{"height":24,"width":300,"x":120,"y":140},"id":2,)"
      R"("role":"TextField","value":"hello"}])");
  EXPECT_EQ(member(result, "elementsTruncated"), "<absent>");
  EXPECT_EQ(member(result, "window"), R"("Doc")");
  const json::Value* screenshot = result.find("screenshot");
  ASSERT_NE(screenshot, nullptr);
  EXPECT_EQ(member(screenshot->as_object(), "width"), "1280");
  EXPECT_EQ(member(screenshot->as_object(), "height"), "1024");
  EXPECT_EQ(result.size(), 9u) << "all but elementsTruncated";
  EXPECT_EQ(agent.context().snapshot.pid, 10);
  EXPECT_EQ(agent.context().snapshot.elements.size(), 2u);
}

// A marked state reads the window list once, for the windows and for the areas kept clear,
// and asks about each window's owner once, however many of its windows and elements there are;
// the frontmost application (10), known already, is not asked about again.
TEST(StateCommandTest, AMarkedStateReadsTheWindowListOnceAndAsksEachAppOnce) {
  test::SimulatedAgent agent(state_scene(R"(, "windows": [
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 101,
     "kCGWindowBounds": {"X": 100, "Y": 100, "Width": 400, "Height": 300}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 104,
     "kCGWindowBounds": {"X": 150, "Y": 150, "Width": 400, "Height": 300}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 103,
     "kCGWindowBounds": {"X": 600, "Y": 400, "Width": 300, "Height": 200}},
    {"kCGWindowLayer": 25, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 105,
     "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 20, "Height": 20}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 102,
     "kCGWindowBounds": {"X": 1200, "Y": 100, "Width": 500, "Height": 400}}])"));
  configure(agent.context(), {"com.pm"});
  StateCommand marked = request(true);
  marked.marks = true;
  const json::Object result = result_of(run_state(agent.context(), marked));
  EXPECT_EQ(member(result, "snapshot"), "1");
  EXPECT_EQ(agent.mac().window_list_reads(), 1u);
  std::vector<Pid> asked = agent.mac().application_lookups();
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<Pid>{20, 30}));
}

TEST(StateCommandTest, ChoosesTheDisplayTheRequestReportsOn) {
  struct Case {
    const char* name;
    std::string extra;
    std::optional<std::uint32_t> display;
    std::optional<std::uint32_t> window;
    const char* expected_id;
  };
  const Case cases[] = {
      {"frontmost app's first window", "", std::nullopt, std::nullopt, "1"},
      {"frontmost app on the second display", R"(, "frontmost": 20)", std::nullopt, std::nullopt,
       "2"},
      {"no frontmost app: the main display", R"(, "frontmost": null)", std::nullopt, std::nullopt,
       "1"},
      {"requested window's display", "", std::nullopt, 102, "2"},
      {"requested display", "", 2, std::nullopt, "2"},
      {"requested display wins over the window", "", 1, 102, "1"},
  };
  for (const Case& c : cases) {
    test::SimulatedAgent agent(state_scene(c.extra));
    StateCommand command = request();
    command.display = c.display;
    command.window = c.window;
    const json::Object result = result_of(run_state(agent.context(), command));
    const json::Value* display = result.find("display");
    ASSERT_NE(display, nullptr) << c.name;
    EXPECT_EQ(member(display->as_object(), "id"), c.expected_id) << c.name;
  }
}

TEST(StateCommandTest, FailuresLeaveThePreviousSnapshotInForce) {
  struct Case {
    const char* name;
    std::function<void(sim::Scene&)> change;  // made after a first, successful state
    StateCommand command;
    AgentError expected;
  };
  StateCommand quiet = request();
  quiet.elements = false;
  StateCommand missing_window = request();
  missing_window.window = 103;  // the password manager's window is not listed
  StateCommand missing_display = request();
  missing_display.display = 77;
  missing_display.window = 101;
  // Asked for a smaller screenshot once the result is whole, whose capture then fails.
  sim::Scene* scene = nullptr;
  StateCommand retaken = request(true);
  retaken.retake.next = [&scene](const json::Object&, const ScreenshotSettings& taken) {
    scene->capture.image.error = desktop::CaptureError{-3802, "Stream stopped"};
    scene->capture.image.delivers_object = false;
    return std::optional<ScreenshotSettings>({taken.quality, taken.max_edge / 2});
  };
  const Case cases[] = {
      {"locked, even asking for nothing",
       [](sim::Scene& s) { s.set_locked(true); },
       quiet,
       {ErrorCode::kLocked, "This Mac is locked"}},
      {"window not on screen",
       [](sim::Scene&) {},
       missing_window,
       {ErrorCode::kNotFound, "No window 103 is on screen"}},
      {"display not connected",
       [](sim::Scene&) {},
       missing_display,
       {ErrorCode::kNotFound, "Display 77 is not connected"}},
      {"no displays at all",
       [](sim::Scene& s) { s.displays.clear(); },
       request(),
       {ErrorCode::kNotFound, "Display 0 is not connected"}},
      {"screenshot without permission",
       [](sim::Scene& s) { s.screen_recording = false; },
       request(true),
       {ErrorCode::kScreenRecordingOff, "Screen Recording permission is off"}},
      {"capture failure",
       [](sim::Scene& s) {
         s.capture.image.error = desktop::CaptureError{-3802, "Stream stopped"};
         s.capture.image.delivers_object = false;
       },
       request(true),
       {ErrorCode::kFailed, "Stream stopped"}},
      {"capture declined after the preflight",
       [](sim::Scene& s) {
         s.capture.content.error = desktop::CaptureError{desktop::kCaptureErrorUserDeclined, "No"};
         s.capture.content.delivers_object = false;
       },
       request(true),
       {ErrorCode::kScreenRecordingOff, "Screen Recording permission is off"}},
      {"capture timeout",
       [](sim::Scene& s) { s.capture.content.never = true; },
       request(true),
       {ErrorCode::kFailed, "The screen did not answer in time"}},
      {"smaller capture failure",
       [&scene](sim::Scene& s) { scene = &s; },
       retaken,
       {ErrorCode::kFailed, "Stream stopped"}},
  };
  for (const Case& c : cases) {
    test::SimulatedAgent agent(state_scene());
    configure(agent.context(), {"com.pm"});
    ASSERT_TRUE(std::holds_alternative<json::Value>(run_state(agent.context(), request())))
        << c.name;
    const auto number = agent.context().snapshot.number;
    std::vector<const void*> references;
    for (const auto& element : agent.context().snapshot.elements)
      references.push_back(element.get());
    c.change(agent.mac().scene());

    const Outcome outcome = run_state(agent.context(), c.command, 200ms);
    ASSERT_FALSE(outcome.ok()) << c.name;
    EXPECT_EQ(outcome.error(), c.expected) << c.name;
    EXPECT_EQ(agent.context().snapshot.number, number) << c.name;
    std::vector<const void*> after;
    for (const auto& element : agent.context().snapshot.elements) after.push_back(element.get());
    EXPECT_EQ(after, references) << c.name;
    EXPECT_EQ(agent.mac().live_elements(), 2) << c.name << ": only the snapshot's references";
  }
}

TEST(StateCommandTest, LeavesOutElementsWhenTheyMayNotOrCannotBeCollected) {
  struct Case {
    const char* name;
    std::string extra;
    bool elements_requested;
    std::uint64_t max_elements;
    const char* frontmost;
    const char* elements;
    const char* truncated;
    const char* window;
    desktop::Pid snapshot_pid;
  };
  const Case cases[] = {
      {"password manager frontmost", R"(, "frontmost": 30)", true, 300,
       R"({"bundleId":"com.pm","name":"Vault","passwordManager":true,"pid":30})", "<absent>",
       "<absent>", "<absent>", 30},
      {"no accessibility permission", R"(, "permissions": {"accessibility": false})", true, 300,
       R"({"bundleId":"com.editor","name":"Editor","passwordManager":false,"pid":10})", "<absent>",
       "<absent>", "<absent>", 10},
      {"elements not requested", "", false, 300,
       R"({"bundleId":"com.editor","name":"Editor","passwordManager":false,"pid":10})", "<absent>",
       "<absent>", "<absent>", 10},
      {"no frontmost application", R"(, "frontmost": null)", true, 300, "<absent>", "<absent>",
       "<absent>", "<absent>", 0},
      {"maxElements 0", "", true, 0,
       R"({"bundleId":"com.editor","name":"Editor","passwordManager":false,"pid":10})", "[]",
       "true", R"("Doc")", 10},
      {"no focused or main window: walked from the application", R"(, "frontmost": 20)", true, 300,
       R"({"bundleId":"com.viewer","name":"Viewer","passwordManager":false,"pid":20})",
       R"([{"frame":{"height":20,"width":60,"x":1300,"y":150},"id":1,"label":"Zoom","role":"Button"}])",
       "<absent>", "<absent>", 20},
  };
  for (const Case& c : cases) {
    test::SimulatedAgent agent(state_scene(c.extra));
    configure(agent.context(), {"com.pm"});
    StateCommand command = request();
    command.elements = c.elements_requested;
    command.max_elements = c.max_elements;
    const json::Object result = result_of(run_state(agent.context(), command));
    EXPECT_EQ(member(result, "frontmost"), c.frontmost) << c.name;
    EXPECT_EQ(member(result, "elements"), c.elements) << c.name;
    EXPECT_EQ(member(result, "elementsTruncated"), c.truncated) << c.name;
    EXPECT_EQ(member(result, "window"), c.window) << c.name;
    EXPECT_EQ(member(result, "snapshot"), "1") << c.name << ": the snapshot advances regardless";
    EXPECT_EQ(agent.context().snapshot.pid, c.snapshot_pid) << c.name;
  }
}

TEST(StateCommandTest, ConsecutiveStatesReplaceTheSnapshotAndHoldNothingElse) {
  test::SimulatedAgent agent(state_scene());
  for (int round = 1; round <= 3; ++round) {
    const json::Object result = result_of(run_state(agent.context(), request(round == 2)));
    EXPECT_EQ(member(result, "snapshot"), std::to_string(round));
    EXPECT_EQ(agent.mac().live_elements(), 2) << "exactly the snapshot's two elements";
    EXPECT_EQ(agent.capture().live_objects(), 0);
  }
}

}  // namespace
}  // namespace ombrix::desktop
