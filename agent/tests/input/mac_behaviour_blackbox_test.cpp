// Behaviour of a real Mac that the agent must meet, run through the built agent on the
// simulated Mac: keyboard layouts, action results that arrive late or wrong,
// cooperative activation, and applications coming forward while input is under way.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_process.h"
#include "json_text.h"

namespace ombrix::actions_test {
namespace {

// Editor (pid 10) is frontmost; Vault (pid 20) is a password manager once configured. Each
// test adds its own members after `extra`.
std::string scene(const std::string& extra) {
  return R"({
    "displays": [{"id": 1, "bounds": [0, 0, 1600, 1000], "pixelWidth": 1600, "main": true}],
    "windows": [
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 100,
       "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 400, "Height": 400}},
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 200,
       "kCGWindowBounds": {"X": 500, "Y": 0, "Width": 400, "Height": 400}}
    ],
    "apps": [
      {"pid": 10, "name": "Editor", "bundleId": "com.example.editor",
       "ax": {"attributes": {"AXRole": "AXApplication", "AXChildren": [
         {"id": "popup", "attributes": {"AXRole": "AXPopUpButton",
          "AXPosition": {"point": [10, 10]}, "AXSize": {"size": [80, 20]}},
          "actions": {"AXPress": 0}}]}}},
      {"pid": 20, "name": "Vault", "bundleId": "com.example.vault"},
      {"pid": 30, "name": "Browser", "bundleId": "com.example.browser"}
    ],
    "frontmost": 10)" +
         extra + "}";
}

// Command with a character key is the shortcut for what the key types in the current
// layout: command-a selects all on every layout and never becomes command-q, which
// quits. A layout without Latin letters takes the ASCII-capable one's key.
TEST(MacBehaviourBlackBox, CommandKeysFollowTheKeyboardLayout) {
  struct Case {
    const char* layout;  // the scene's keyboard layout members
    const char* key;
    std::int64_t code;
    const char* typed;  // what the key posted types
  };
  const Case cases[] = {
      {R"("keyboardLayout": "US")", "a", 0, "a"},
      {R"("keyboardLayout": "French")", "a", 12, "a"},
      {R"("keyboardLayout": "French")", "w", 6, "w"},
      // No AZERTY key types 1 unshifted: the US key, which types it with shift there.
      {R"("keyboardLayout": "French")", "1", 18, "&"},
      {R"("keyboardLayout": "German")", "a", 0, "a"},
      {R"("keyboardLayout": "German")", "z", 16, "z"},
      {R"("keyboardLayout": "Dvorak")", "a", 0, "a"},
      {R"("keyboardLayout": "Dvorak")", "s", 41, "s"},
      {R"("keyboardLayout": "Russian")", "a", 0, "a"},
      {R"("keyboardLayout": "Russian", "asciiCapableLayout": "German")", "z", 16, "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.key);
    const test::AgentRun run = test::run_agent(
        scene(std::string(", ") + c.layout),
        {std::string(R"({"cmd":"key","key":")") + c.key + R"(","modifiers":["command"],"id":1})",
         R"({"cmd":"apps","id":2})"});
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    ASSERT_EQ(run.responses.size(), 2u);
    EXPECT_EQ(test::text(run.responses[0]), R"({"id":1,"ok":true,"result":{}})");
    const std::vector<json::Object> events = run.records("event");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].find("keyCode")->to_double(), static_cast<double>(c.code));
    const std::vector<json::Object> shortcuts = run.records("shortcut");
    ASSERT_EQ(shortcuts.size(), 1u);
    EXPECT_EQ(shortcuts[0].find("typed")->as_string(), c.typed);
    // Editor is still running.
    EXPECT_NE(test::text(run.responses[1]).find(R"("name":"Editor")"), std::string::npos);
  }
}

// The simulated Mac's command-q does quit: what command-a on the US key would have done on
// AZERTY.
TEST(MacBehaviourBlackBox, TheKeyThatTypesQQuits) {
  const test::AgentRun run = test::run_agent(
      scene(R"(, "keyboardLayout": "French")"),
      {R"({"cmd":"key","key":"q","modifiers":["command"],"id":1})", R"({"cmd":"apps","id":2})"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 2u);
  EXPECT_EQ(run.records("event").at(0).find("keyCode")->to_double(), 0.0);
  EXPECT_EQ(test::text(run.responses[1]).find(R"("name":"Editor")"), std::string::npos);
}

// A press the application carried out but answered late or with "cannot complete" is no
// refusal: the agent answers it as unconfirmed, and waits for no answer longer than its own
// bound of 1 s (an answer after 2 s would otherwise have come in as a success).
TEST(MacBehaviourBlackBox, PressesThatMayHaveWorkedAreNotRefusals) {
  struct Case {
    const char* action;
    const char* answer;
  };
  const Case cases[] = {
      {R"(0)", R"({"id":2,"ok":true,"result":{}})"},
      {R"({"answerMs": 200})", R"({"id":2,"ok":true,"result":{}})"},
      {R"({"result": -25204})", R"({"id":2,"ok":true,"result":{"unconfirmed":true}})"},
      {R"({"answerMs": 2000})", R"({"id":2,"ok":true,"result":{"unconfirmed":true}})"},
      {R"({"result": -25206, "performs": false})",
       R"j({"error":{"code":"failed","message":"The element did not accept a press (-25206)"},"id":2,"ok":false})j"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    std::string members = scene("");
    const std::string pressed = R"("AXPress": 0)";
    members.replace(members.find(pressed), pressed.size(),
                    std::string(R"("AXPress": )") + c.action);
    const test::AgentRun run = test::run_agent(
        members,
        {R"({"cmd":"state","id":1})", R"({"cmd":"press","element":1,"snapshot":1,"id":2})"});
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    ASSERT_EQ(run.responses.size(), 2u);
    EXPECT_EQ(test::text(run.responses[1]), c.answer);
    EXPECT_EQ(run.records("action").size(), 1u);
  }
}

// Input that takes many events checks again before each part: a password manager that
// comes forward, or a lock, stops typing before its next chunk and a drag before its next
// step (the drag then lets go where it began).
TEST(MacBehaviourBlackBox, LongInputStopsWhenAPasswordManagerComesForward) {
  struct Case {
    const char* change;
    const char* request;
    const char* answer;
    std::size_t events;
  };
  const std::string forty(40, 'x');
  const std::string type = R"({"cmd":"type","text":")" + forty + R"(","id":2})";
  const Case cases[] = {
      {R"({"afterEvents": 2, "front": 20})", type.c_str(),
       R"({"error":{"code":"password_manager","message":"Vault is a password manager"},"id":2,"ok":false})",
       2},
      {R"({"afterEvents": 4, "locked": true})", type.c_str(),
       R"({"error":{"code":"locked","message":"This Mac is locked"},"id":2,"ok":false})", 4},
      {R"({"afterEvents": 6, "front": 20})", type.c_str(),
       R"({"id":2,"ok":true,"result":{"typed":40}})", 6},
      {R"({"afterEvents": 3, "front": 20})",
       R"({"cmd":"drag","fromX":50,"fromY":50,"toX":300,"toY":300,"id":2})",
       R"({"error":{"code":"password_manager","message":"Vault is a password manager"},"id":2,"ok":false})",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const test::AgentRun run = test::run_agent(
        scene(std::string(R"(, "changes": [)") + c.change + "]"),
        {R"({"cmd":"configure","passwordManagers":["com.example.vault"],"id":1})", c.request});
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    ASSERT_EQ(run.responses.size(), 2u);
    EXPECT_EQ(test::text(run.responses[1]), c.answer);
    const std::vector<json::Object> events = run.records("event");
    EXPECT_EQ(events.size(), c.events);
    if (std::string(c.request).find("drag") != std::string::npos && !events.empty()) {
      // Let go at the start: button up (2) at (50, 50).
      EXPECT_EQ(events.back().find("type")->to_double(), 2.0);
      EXPECT_EQ(events.back().find("x")->to_double(), 50.0);
    }
  }
}

// While another application is active (the host app, normally) a plain activation is only a
// request, which is refused; the agent brings the application forward through its
// AXFrontmost, and answers by what is frontmost afterwards.
TEST(MacBehaviourBlackBox, ActivateBringsAnAppForwardWhileAnotherIsActive) {
  const std::string browser = R"("bundleId": "com.example.browser")";
  std::string stubborn = scene("");
  stubborn.replace(stubborn.find(browser), browser.size(), browser + R"(, "activates": false)");
  struct Case {
    std::string scene;
    const char* answer;
    bool browser_active;
  };
  const Case cases[] = {
      {scene(""),
       R"({"id":1,"ok":true,"result":{"activated":{"bundleId":"com.example.browser","name":"Browser","pid":30}}})",
       true},
      {stubborn,
       R"({"error":{"code":"failed","message":"Browser did not come to the front"},"id":1,"ok":false})",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const test::AgentRun run = test::run_agent(
        c.scene, {R"({"cmd":"activate","name":"browser","id":1})", R"({"cmd":"apps","id":2})"});
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    ASSERT_EQ(run.responses.size(), 2u);
    EXPECT_EQ(test::text(run.responses[0]), c.answer);
    const std::string apps = test::text(run.responses[1]);
    EXPECT_EQ(apps.find(R"({"active":true,"bundleId":"com.example.browser")") != std::string::npos,
              c.browser_active)
        << apps;
  }
}

}  // namespace
}  // namespace ombrix::actions_test
