// The built agent on a simulated Mac that behaves like a real one over time: applications
// that stop answering, secure fields, window titles without screen recording, and scene
// changes between requests (an app quits, an element moves or loses its position, the screen
// locks, a permission is revoked).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_process.h"
#include "json/writer.h"
#include "json_text.h"

namespace ombrix::test {
namespace {

std::string error(const json::Value& response) {
  return text(object(response).find("error"));
}

// Editor (pid 10, frontmost) shows window 101 "Doc" with a button "OK" and a password field
// whose value is watched; Mail (pid 20) shows window 102 and never answers accessibility
// calls. Elements are declared once and referred to. `changes` is the scene's change list.
// Watched reads are logged with their time, so a test can see how long a call was held.
std::string scene(const std::string& changes = "[]") {
  return R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1000, 800], "pixelWidth": 2000, "main": true}],
  "windows": [
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 101,
     "kCGWindowOwnerName": "Editor", "kCGWindowName": "Doc",
     "kCGWindowBounds": {"X": 100, "Y": 100, "Width": 400, "Height": 300}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 102,
     "kCGWindowOwnerName": "Mail", "kCGWindowName": "Inbox",
     "kCGWindowBounds": {"X": 500, "Y": 100, "Width": 400, "Height": 300}}],
  "apps": [
    {"pid": 10, "name": "Editor", "bundleId": "com.editor", "ax": {"attributes": {
      "AXFocusedWindow": {"ref": "window"}, "AXChildren": [{"ref": "window"}]}}},
    {"pid": 20, "name": "Mail", "bundleId": "com.mail", "axDelayMs": "never", "ax": {"id": "mail",
      "watch": ["AXFocusedWindow", "AXMainWindow", "AXRole"], "attributes": {}}}],
  "elements": [
    {"id": "window", "watch": ["AXTitle"], "attributes": {"AXRole": "AXWindow", "AXTitle": "Doc",
      "AXPosition": {"point": [100, 100]}, "AXSize": {"size": [400, 300]},
      "AXChildren": [{"ref": "ok"}, {"ref": "password"}]}},
    {"id": "ok", "actions": {"AXPress": 0}, "attributes": {"AXRole": "AXButton", "AXTitle": "OK",
      "AXPosition": {"point": [120, 340]}, "AXSize": {"size": [80, 30]}}},
    {"id": "password", "watch": ["AXValue"], "attributes": {"AXRole": "AXTextField",
      "AXSubrole": "AXSecureTextField", "AXValue": "hunter2", "AXTitle": "Password",
      "AXPosition": {"point": [120, 140]}, "AXSize": {"size": [300, 24]}}}],
  "frontmost": 10,
  "changes": )" +
         changes + "}";
}

constexpr const char* kState = R"({"cmd":"state","screenshot":false,"id":1})";

TEST(ChangingMacAgentTest, SecureFieldIsListedButNeverAskedForItsValue) {
  const AgentRun run = run_agent(scene(), {kState});
  ASSERT_EQ(run.responses.size(), 1u) << run.standard_error;
  EXPECT_EQ(
      text(result(run.responses[0]).find("elements")),
      R"([{"frame":{"height":30,"width":80,"x":120,"y":340},"id":1,"label":"OK","role":"Button"},)"
      R"({"frame":{"height":24,"width":300,"x":120,"y":140},"id":2,"label":"Password",)"
      R"("role":"TextField","secure":true}])");
  for (const json::Object& read : run.records("read")) {
    EXPECT_NE(read.find("attribute")->as_string(), "AXValue") << json::to_compact_string(read);
  }
}

// With screen recording every window has its title; once it is revoked, other processes'
// windows come without theirs.
TEST(ChangingMacAgentTest, WindowTitlesNeedScreenRecording) {
  const AgentRun run =
      run_agent(scene(R"([{"before": 2, "permissions": {"screenRecording": false}}])"),
                {kState, R"({"cmd":"state","screenshot":false,"id":2})"});
  ASSERT_EQ(run.responses.size(), 2u) << run.standard_error;
  const std::string with = text(result(run.responses[0]).find("windows"));
  const std::string without = text(result(run.responses[1]).find("windows"));
  EXPECT_NE(with.find(R"("title":"Doc")"), std::string::npos) << with;
  EXPECT_NE(with.find(R"("title":"Inbox")"), std::string::npos) << with;
  EXPECT_EQ(without.find("title"), std::string::npos) << without;
  EXPECT_EQ(text(result(run.responses[1]).find("permissions")),
            R"({"accessibility":true,"screenRecording":false,"secureInput":false})");
}

TEST(ChangingMacAgentTest, ElementCommandsSeeTheMacAsItIsNow) {
  constexpr const char* kClick = R"({"cmd":"click","element":1,"snapshot":1,"id":2})";
  constexpr const char* kPress = R"({"cmd":"press","element":1,"snapshot":1,"id":2})";
  struct Case {
    const char* name;
    std::string change;   // applied before the second request
    const char* request;  // the second request
    std::string answer;   // its result or error
  };
  const Case cases[] = {
      {"unchanged", "", kClick, R"({"at":{"x":160,"y":355}})"},
      {"moved: clicked at its new centre",
       R"("element": {"id": "ok", "attributes": {"AXPosition": {"point": [300, 200]}}})", kClick,
       R"({"at":{"x":340,"y":215}})"},
      {"without a position", R"("element": {"id": "ok", "attributes": {"AXPosition": null}})",
       kClick, R"({"code":"not_found","message":"That element has no position"})"},
      {"app quit: pressed", R"("quit": 10)", kPress,
       R"({"code":"stale","message":"The app of that screen state has quit"})"},
      // A click on an element of an app that quit must not land on whatever took its place.
      {"app quit: clicked", R"("quit": 10)", kClick,
       R"({"code":"stale","message":"The app of that screen state has quit"})"},
      {"screen locked", R"("locked": true)", kClick,
       R"({"code":"locked","message":"This Mac is locked"})"},
  };
  for (const Case& c : cases) {
    const std::string changes = c.change.empty() ? "[]" : R"([{"before": 2, )" + c.change + "}]";
    const AgentRun run = run_agent(scene(changes), {kState, c.request});
    ASSERT_EQ(run.responses.size(), 2u) << c.name << ": " << run.standard_error;
    result(run.responses[0]);
    const json::Value* answer = object(run.responses[1]).find("result");
    EXPECT_EQ(answer ? text(answer) : error(run.responses[1]), c.answer) << c.name;
  }
}

// Seconds between two logged reads.
double seconds_between(const json::Object& earlier, const json::Object& later) {
  return (later.find("time")->to_double() - earlier.find("time")->to_double()) / 1e9;
}

// The window stops answering after the first state; then Mail, which never answered, comes to
// the front. Each state still answers, and no call holds it for more than the 1 s timeout:
// the platform's 6 s would hold the second state for 12 s.
TEST(ChangingMacAgentTest, StatesAgainstAppsThatStopAnsweringReturn) {
  const AgentRun run = run_agent(scene(R"([
      {"before": 2, "element": {"id": "window", "axDelayMs": "never"}},
      {"before": 3, "front": 20}])"),
                                 {kState, R"({"cmd":"state","screenshot":false,"id":2})",
                                  R"({"cmd":"state","screenshot":false,"id":3})"});
  ASSERT_EQ(run.responses.size(), 3u) << run.standard_error;
  EXPECT_EQ(text(result(run.responses[0]).find("window")), R"("Doc")");
  for (std::size_t i = 1; i < 3; ++i) {
    const json::Object& state = result(run.responses[i]);
    EXPECT_EQ(text(state.find("elements")), "[]") << i;
    EXPECT_EQ(text(state.find("window")), "<absent>") << i;
  }
  EXPECT_EQ(text(result(run.responses[2]).find("elementsTruncated")), "true");
  EXPECT_EQ(text(result(run.responses[2]).find("frontmost")),
            R"({"bundleId":"com.mail","name":"Mail","passwordManager":false,"pid":20})");
  // Window: the batched read and the title read of each state. Mail: its two window reads,
  // after which (three timeouts) the walk's budget is spent.
  const std::vector<json::Object> reads = run.records("read");
  ASSERT_EQ(reads.size(), 6u);
  const double hung_window = seconds_between(reads[2], reads[3]);
  EXPECT_GE(hung_window, 1.0);
  EXPECT_LT(hung_window, 2.0);
  for (std::size_t i = 4; i + 1 < reads.size(); ++i) {
    EXPECT_EQ(reads[i].find("element")->as_string(), "mail");
    const double hung_app = seconds_between(reads[i], reads[i + 1]);
    EXPECT_GE(hung_app, 1.0) << i;
    EXPECT_LT(hung_app, 2.0) << i;
  }
}

// A chain of 45 groups declared flat and referred to: deeper than any inline tree may nest,
// and deep enough to stop the walk at its depth limit.
TEST(ChangingMacAgentTest, ReferencedElementsBuildDeepTrees) {
  std::string elements;
  for (int depth = 1; depth <= 45; ++depth) {
    elements += R"(, {"id": "n)" + std::to_string(depth) +
                R"(", "attributes": {"AXRole": "AXButton", "AXPosition": {"point": [10, 10]},
                "AXSize": {"size": [20, 20]}, "AXChildren": [{"ref": "n)" +
                std::to_string(depth + 1) + R"("}]}})";
  }
  elements += R"(, {"id": "n46", "attributes": {}})";
  const std::string deep = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1000, 800], "pixelWidth": 1000, "main": true}],
  "apps": [{"pid": 10, "name": "Deep", "ax": {"attributes": {"AXFocusedWindow": {"ref": "n0"}}}}],
  "frontmost": 10,
  "elements": [{"id": "n0", "attributes": {"AXRole": "AXWindow", "AXChildren": [{"ref": "n1"}]}})" +
                           elements + "]}";
  const AgentRun run = run_agent(deep, {kState});
  ASSERT_EQ(run.responses.size(), 1u) << run.standard_error;
  const json::Object& state = result(run.responses[0]);
  EXPECT_EQ(state.find("elements")->as_array().size(), 40u);  // depths 1 to 40
  EXPECT_EQ(text(state.find("elementsTruncated")), "true");
}

}  // namespace
}  // namespace ombrix::test
