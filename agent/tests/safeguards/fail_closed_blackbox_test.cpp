// The guards fail closed, run through the built agent on the simulated Mac: where the
// accessibility service cannot tell who owns a point (a password manager that does not answer,
// or one that quit while its window is still listed), the window server decides; every click
// of several, every drag step and the release are guarded; an element is checked for its own
// process whichever tree it was reached through; identifiers match in any letter case.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "adapters/simulated_mac/default_scene.h"
#include "agent_process.h"
#include "json_text.h"

namespace ombrix::actions_test {
namespace {

constexpr const char* kConfigure =
    R"({"cmd":"configure","passwordManagers":["com.ombrix.sim.vault"],"id":1})";
constexpr const char* kRefused =
    R"({"code":"password_manager","message":"Vault is a password manager"})";

std::string error_of(const json::Value& response) {
  const json::Value* error = response.as_object().find("error");
  return error != nullptr ? test::text(*error) : test::text(response);
}

// The default scene with `replacement` in place of the first `original`.
std::string default_scene_with(const std::string& original, const std::string& replacement) {
  std::string scene(sim::default_scene_json());
  const std::size_t at = scene.find(original);
  if (at == std::string::npos) throw std::logic_error("not in the default scene: " + original);
  return scene.replace(at, original.size(), replacement);
}

std::string vault_with(const std::string& members) {
  const std::string vault = R"("bundleId": "com.ombrix.sim.vault")";
  return default_scene_with(vault, vault + ", " + members);
}

// The default scene whose changes are `changes` (a JSON array's members).
std::string default_scene_changing(const std::string& changes) {
  if (changes.empty()) return std::string(sim::default_scene_json());
  return default_scene_with(R"("pointer": [700, 500])",
                            R"("pointer": [700, 500], "changes": [)" + changes + "]");
}

// Vault's window 103 lies at (1050, 300), 420 x 360, behind Scribe's front window only where
// the two meet; (1200, 400) is on it. Whether Vault hangs, answers late or has quit with its
// window still listed, input there is refused and nothing is posted.
TEST(FailClosedBlackBox, APasswordManagerThatCannotAnswerIsStillRefused) {
  const std::vector<std::string> requests = {
      kConfigure,
      R"({"cmd":"click","x":1200,"y":400,"id":2})",
      R"({"cmd":"click","x":1200,"y":400,"count":3,"id":3})",
      R"({"cmd":"scroll","x":1200,"y":400,"dy":3,"id":4})",
      R"({"cmd":"drag","fromX":500,"fromY":400,"toX":1200,"toY":400,"id":5})",
      R"({"cmd":"drag","fromX":1200,"fromY":400,"toX":500,"toY":400,"id":6})",
  };
  for (const char* vault :
       {R"("axDelayMs": "never")", R"("axDelayMs": 7000)", R"("terminated": true)"}) {
    SCOPED_TRACE(vault);
    const test::AgentRun run = test::run_agent(vault_with(vault), requests);
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    ASSERT_EQ(run.responses.size(), requests.size());
    for (std::size_t i = 1; i < requests.size(); ++i) {
      EXPECT_EQ(error_of(run.responses[i]), kRefused) << requests[i];
    }
    EXPECT_TRUE(run.records("event").empty());
  }
}

// The window server decides only what the lookup cannot: an application that does not answer
// is not a password manager for that, and a point over no window is free.
TEST(FailClosedBlackBox, AHungHarmlessApplicationStaysOperable) {
  const std::string navigator = R"("bundleId": "com.ombrix.sim.navigator")";
  const test::AgentRun run =
      test::run_agent(default_scene_with(navigator, navigator + R"(, "axDelayMs": "never")"),
                      {kConfigure, R"({"cmd":"click","x":2000,"y":400,"id":2})",
                       R"({"cmd":"click","x":1200,"y":900,"id":3})"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 3u);
  EXPECT_EQ(test::text(run.responses[1]),
            R"({"id":2,"ok":true,"result":{"at":{"x":2000,"y":400}}})");
  EXPECT_EQ(test::text(run.responses[2]),
            R"({"id":3,"ok":true,"result":{"at":{"x":1200,"y":900}}})");
  EXPECT_EQ(run.records("event").size(), 6u);
}

// What comes to the front, locks the screen or moves under the path after part of the input is
// posted gets none of the rest: each click is guarded, and each drag step and the release at its
// own point; a refused drag lets go where it began.
TEST(FailClosedBlackBox, LongPointerInputIsGuardedAtEveryEvent) {
  // Vault's window moved in front of Scribe's, over (600, 600) and beyond.
  const std::string vault_in_front =
      R"({"kCGWindowLayer": 0, "kCGWindowOwnerPID": 503, "kCGWindowNumber": 103,
          "kCGWindowBounds": {"X": 550, "Y": 550, "Width": 420, "Height": 360}},
         {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 501, "kCGWindowNumber": 101,
          "kCGWindowBounds": {"X": 100, "Y": 80, "Width": 900, "Height": 640}})";
  struct Case {
    const char* name;
    std::string change;
    const char* request;
    const char* answer;
    std::size_t events;
    std::optional<double> release_x;  // for a drag: where it lets go
  };
  const Case cases[] = {
      {"a password manager comes forward after the first click",
       R"({"afterEvents": 3, "front": 503})", R"({"cmd":"click","x":500,"y":400,"count":3,"id":2})",
       kRefused, 3, std::nullopt},
      {"the screen locks after the second click", R"({"afterEvents": 5, "locked": true})",
       R"({"cmd":"click","x":500,"y":400,"count":3,"id":2})",
       R"({"code":"locked","message":"This Mac is locked"})", 5, std::nullopt},
      // Steps at x 958.3 and 1016.7 are over Scribe and the gap; the third, 1075, is over Vault.
      {"a drag whose path crosses the password manager's window", "",
       R"({"cmd":"drag","fromX":900,"fromY":400,"toX":1600,"toY":400,"id":2})", kRefused, 5, 900},
      // Move, press, 12 steps, then Vault's window comes under the end point before the release.
      {"the password manager's window moves under the end point",
       R"({"afterEvents": 14, "windows": [)" + vault_in_front + "]}",
       R"({"cmd":"drag","fromX":200,"fromY":200,"toX":600,"toY":600,"id":2})", kRefused, 15, 200},
      {"it moves under the path halfway",
       R"({"afterEvents": 8, "windows": [)" + vault_in_front + "]}",
       R"({"cmd":"drag","fromX":200,"fromY":200,"toX":600,"toY":600,"id":2})", kRefused, 13, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::AgentRun run =
        test::run_agent(default_scene_changing(c.change), {kConfigure, c.request});
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    ASSERT_EQ(run.responses.size(), 2u);
    EXPECT_EQ(error_of(run.responses[1]), c.answer);
    const std::vector<json::Object> events = run.records("event");
    ASSERT_EQ(events.size(), c.events);
    if (c.release_x) {
      EXPECT_EQ(events.back().find("type")->to_double(), 2.0);
      EXPECT_EQ(events.back().find("x")->to_double(), *c.release_x);
    }
  }
}

// Editor's window shows a view of Vault's (as an application shows another's extension): the
// element is reached through Editor's tree but belongs to Vault's process. It is not listed while
// Vault is a password manager, and neither pressed nor set when listed before.
TEST(FailClosedBlackBox, AnElementIsCheckedForItsOwnProcess) {
  const std::string scene = R"({
    "displays": [{"id": 1, "bounds": [0, 0, 1000, 800], "pixelWidth": 1000, "main": true}],
    "windows": [{"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 100,
      "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 600, "Height": 400}}],
    "apps": [
      {"pid": 10, "name": "Editor", "bundleId": "com.example.editor", "ax": {"attributes": {
        "AXFocusedWindow": {"ref": "doc"}}}},
      {"pid": 20, "name": "Vault", "bundleId": "com.example.vault", "ax": {"attributes": {
        "AXChildren": [{"id": "fill", "attributes": {"AXRole": "AXGroup", "AXChildren": [
          {"id": "code", "attributes": {"AXRole": "AXTextField", "AXValue": "4711-0815",
           "AXPosition": {"point": [20, 80]}, "AXSize": {"size": [200, 24]}},
           "actions": {"AXPress": 0}}]}}]}}}
    ],
    "frontmost": 10,
    "elements": [{"id": "doc", "attributes": {"AXRole": "AXWindow", "AXChildren": [
      {"attributes": {"AXRole": "AXButton", "AXTitle": "OK", "AXPosition": {"point": [20, 20]},
        "AXSize": {"size": [80, 24]}}, "actions": {"AXPress": 0}},
      {"ref": "fill"}]}}]
  })";
  const std::string configure =
      R"({"cmd":"configure","passwordManagers":["Com.Example.Vault"],"id":0})";
  const test::AgentRun run =
      test::run_agent(scene, {configure, R"({"cmd":"state","screenshot":false,"id":1})",
                              R"({"cmd":"configure","passwordManagers":[],"id":2})",
                              R"({"cmd":"state","screenshot":false,"id":3})", configure,
                              R"({"cmd":"press","element":2,"snapshot":2,"id":5})",
                              R"({"cmd":"setValue","element":2,"snapshot":2,"value":"x","id":6})",
                              R"({"cmd":"press","element":1,"snapshot":2,"id":7})"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 8u);
  const auto elements = [&](std::size_t i) {
    return test::text(*run.responses[i].as_object().find("result")->as_object().find("elements"));
  };
  EXPECT_EQ(
      elements(1),
      R"([{"frame":{"height":24,"width":80,"x":20,"y":20},"id":1,"label":"OK","role":"Button"}])");
  EXPECT_NE(elements(3).find("4711-0815"), std::string::npos);
  const std::string refused =
      R"({"code":"password_manager","message":"Vault is a password manager"})";
  EXPECT_EQ(error_of(run.responses[5]), refused);
  EXPECT_EQ(error_of(run.responses[6]), refused);
  EXPECT_EQ(test::text(run.responses[7]), R"({"id":7,"ok":true,"result":{}})");
  // Only Editor's own button was pressed; the value was never set.
  EXPECT_EQ(run.records("action").size(), 1u);
  for (const json::Object& set : run.records("setValue")) {
    EXPECT_NE(set.find("attribute")->as_string(), "AXValue");
  }
}

// A host app that writes the identifier in other letters means the same application.
TEST(FailClosedBlackBox, IdentifiersMatchInAnyLetterCase) {
  const test::AgentRun run = test::run_agent(
      default_scene_with(R"("frontmost": 501)", R"("frontmost": 503)"),
      {R"({"cmd":"configure","passwordManagers":["COM.OMBRIX.SIM.VAULT"],"id":1})",
       R"({"cmd":"state","screenshot":false,"id":2})", R"({"cmd":"click","x":1200,"y":400,"id":3})",
       R"({"cmd":"open","bundleId":"Com.Ombrix.Sim.Vault","id":4})"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 4u);
  const std::string state = test::text(run.responses[1]);
  EXPECT_EQ(state.find("Master password"), std::string::npos) << state;
  EXPECT_NE(state.find(R"("passwordManager":true)"), std::string::npos) << state;
  EXPECT_EQ(error_of(run.responses[2]), kRefused);
  EXPECT_EQ(
      error_of(run.responses[3]),
      R"({"code":"password_manager","message":"Com.Ombrix.Sim.Vault is a password manager"})");
  EXPECT_TRUE(run.records("event").empty());
}

}  // namespace
}  // namespace ombrix::actions_test
