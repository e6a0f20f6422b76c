// What the user's own keyboard does to the agent's input on a real Mac, through the built
// agents: modifiers held down while the agent types or clicks, and keystrokes that Secure
// Event Input keeps from arriving.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_process.h"
#include "json/writer.h"

namespace ombrix::actions_test {
namespace {

std::string compact(const json::Value& value) {
  return json::to_compact_string(value);
}

// Editor (pid 10) is frontmost with one window; each test adds its members after `extra`.
std::string scene(const std::string& extra) {
  return R"({
    "displays": [{"id": 1, "bounds": [0, 0, 1600, 1000], "pixelWidth": 1600, "main": true}],
    "windows": [
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 100,
       "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 400, "Height": 400}}
    ],
    "apps": [{"pid": 10, "name": "Editor", "bundleId": "com.example.editor"},
             {"pid": 20, "name": "Terminal", "bundleId": "com.example.terminal"}],
    "frontmost": 10)" +
         extra + "}";
}

// With Command and Control held (a push-to-talk key, the host app's own shortcut), every
// event the agent makes carries exactly its own flags: a typed "q" stays text instead of
// quitting the front application, and a click stays a primary click.
TEST(HeldKeysBlackBox, EventsCarryOnlyTheirOwnFlags) {
  const test::AgentRun run = test::run_agent(
      scene(R"(, "heldModifiers": ["command", "control"])"),
      {R"({"cmd":"type","text":"qw","id":1})", R"({"cmd":"click","x":50,"y":50,"id":2})",
       R"({"cmd":"scroll","x":50,"y":50,"dy":3,"id":3})",
       R"({"cmd":"key","key":"a","modifiers":["shift"],"id":4})", R"({"cmd":"apps","id":5})"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 5u);
  EXPECT_EQ(compact(run.responses[0]), R"({"id":1,"ok":true,"result":{"typed":2}})");
  EXPECT_TRUE(run.records("shortcut").empty());
  EXPECT_NE(compact(run.responses[4]).find(R"("name":"Editor")"), std::string::npos);
  const std::vector<json::Object> events = run.records("event");
  ASSERT_FALSE(events.empty());
  for (const json::Object& event : events) {
    const bool shifted_key = event.find("type")->to_double() >= 10 &&
                             event.find("type")->to_double() <= 11 &&
                             event.find("unicode")->as_string().empty();
    EXPECT_EQ(event.find("flags")->to_double(), shifted_key ? 0x20000 : 0.0)
        << json::to_compact_string(json::Value(event));
  }
}

// The simulated Mac's held modifiers do reach an event that sets no flags: Command held
// over a typed q is the quit shortcut.
TEST(HeldKeysBlackBox, HeldCommandMakesAKeyAShortcut) {
  const test::AgentRun run = test::run_agent(
      scene(R"(, "heldModifiers": ["command"])"),
      {R"({"cmd":"key","key":"q","modifiers":["command"],"id":1})", R"({"cmd":"apps","id":2})"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 2u);
  ASSERT_EQ(run.records("shortcut").size(), 1u);
  EXPECT_EQ(compact(run.responses[1]).find(R"("name":"Editor")"), std::string::npos);
}

}  // namespace
}  // namespace ombrix::actions_test
