// What the user's own keyboard does to the agent's input on a real Mac, through the built
// agents: modifiers held down while the agent types or clicks, and keystrokes that Secure
// Event Input keeps from arriving.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_process.h"
#include "json/writer.h"
#include "json_text.h"

namespace ombrix::actions_test {
namespace {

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
  EXPECT_EQ(test::text(run.responses[0]), R"({"id":1,"ok":true,"result":{"typed":2}})");
  EXPECT_TRUE(run.records("shortcut").empty());
  EXPECT_NE(test::text(run.responses[4]).find(R"("name":"Editor")"), std::string::npos);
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
  EXPECT_EQ(test::text(run.responses[1]).find(R"("name":"Editor")"), std::string::npos);
}

// While a process holds Secure Event Input its keystrokes do not arrive, and nothing tells the
// poster: `type` and `key` are refused before any event, naming the holder when the session
// names one; it also comes on in the middle of a text (before its next chunk). Clicks still
// go through, and permissions and state report it.
TEST(HeldKeysBlackBox, SecureInputRefusesKeystrokes) {
  const std::string forty(40, 'x');
  struct Case {
    const char* members;
    std::string request;
    const char* answer;
    std::size_t events;
  };
  const Case cases[] = {
      {R"(, "secureInput": 20)", R"({"cmd":"type","text":"hello","id":1})",
       R"({"error":{"code":"secure_input","message":"Secure input is on (held by Terminal, pid 20): keystrokes would not arrive"},"id":1,"ok":false})",
       0},
      {R"(, "secureInput": true)", R"({"cmd":"key","key":"a","modifiers":["command"],"id":1})",
       R"({"error":{"code":"secure_input","message":"Secure input is on: keystrokes would not arrive"},"id":1,"ok":false})",
       0},
      {R"(, "secureInput": 99)", R"({"cmd":"key","key":"return","id":1})",
       R"({"error":{"code":"secure_input","message":"Secure input is on (held by process, pid 99): keystrokes would not arrive"},"id":1,"ok":false})",
       0},
      {R"(, "changes": [{"afterEvents": 2, "secureInput": 10}])",
       R"({"cmd":"type","text":")" + forty + R"(","id":1})",
       R"({"error":{"code":"secure_input","message":"Secure input is on (held by Editor, pid 10): keystrokes would not arrive"},"id":1,"ok":false})",
       2},
      {R"(, "secureInput": 20)", R"({"cmd":"click","x":50,"y":50,"id":1})",
       R"({"id":1,"ok":true,"result":{"at":{"x":50,"y":50}}})", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const test::AgentRun run = test::run_agent(scene(c.members), {c.request});
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    ASSERT_EQ(run.responses.size(), 1u);
    EXPECT_EQ(test::text(run.responses[0]), c.answer);
    EXPECT_EQ(run.records("event").size(), c.events);
  }
  const test::AgentRun report = test::run_agent(
      scene(R"(, "secureInput": 20)"),
      {R"({"cmd":"permissions","id":1})", R"({"cmd":"state","screenshot":false,"id":2})"});
  ASSERT_EQ(report.responses.size(), 2u) << report.standard_error;
  EXPECT_NE(test::text(report.responses[0]).find(R"("secureInput":true)"), std::string::npos);
  EXPECT_NE(test::text(report.responses[1]).find(R"("secureInput":true})"), std::string::npos);
}

}  // namespace
}  // namespace ombrix::actions_test
