// Window actions as a real Mac answers them, through the built agents: a raise that AXRaise
// alone leaves behind the active application, a close that only orders the window out, and
// windows on other Spaces, which the application's AXWindows does not list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_process.h"
#include "json_text.h"

namespace ombrix::actions_test {
namespace {

// Editor (pid 10) is frontmost with window 100; Browser (pid 30) has window 300 behind it and
// window 301 on another Space. `browser` is added to Browser's members.
std::string scene(const std::string& browser) {
  return R"({
    "displays": [{"id": 1, "bounds": [0, 0, 1600, 1000], "pixelWidth": 1600, "main": true}],
    "windows": [
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 100,
       "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 400, "Height": 400}},
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 300,
       "kCGWindowBounds": {"X": 100, "Y": 100, "Width": 400, "Height": 400}}
    ],
    "offScreenWindows": [
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 301,
       "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 1600, "Height": 1000}}
    ],
    "apps": [
      {"pid": 10, "name": "Editor", "bundleId": "com.example.editor"},
      {"pid": 30, "name": "Browser", "bundleId": "com.example.browser", )" +
         browser + R"(
       "ax": {"attributes": {"AXRole": "AXApplication", "AXWindows": [{"ref": "w300"}]}}}
    ],
    "frontmost": 10,
    "elements": [
      {"id": "w300", "window": 300, "closeOrdersOut": true, "attributes": {"AXRole": "AXWindow",
        "AXPosition": {"point": [100, 100]}, "AXSize": {"size": [400, 400]},
        "AXCloseButton": {"ref": "close300"}}, "actions": {"AXRaise": 0}},
      {"id": "close300", "attributes": {"AXRole": "AXButton"},
       "actions": {"AXPress": 0}},
      {"id": "w301", "window": 301, "attributes": {"AXRole": "AXWindow"}}
    ]})";
}

TEST(WindowsBlackBox, RaiseCloseAndOtherSpacesAnswerWhatTheWindowServerShows) {
  struct Case {
    const char* browser;
    const char* request;
    const char* answer;
    const char* front;  // the first window the state lists afterwards
  };
  const Case cases[] = {
      // Raised and its application brought forward: the window is the frontmost.
      {R"("activates": true,)", R"({"cmd":"window","window":300,"action":"raise","id":1})",
       R"({"id":1,"ok":true,"result":{"bounds":{"height":400,"width":400,"x":100,"y":100},"id":300,"minimized":false}})",
       R"("id":300)"},
      // An application that does not come forward: AXRaise leaves its window behind Editor's.
      {R"("activates": false,)", R"({"cmd":"window","window":300,"action":"raise","id":1})",
       R"({"error":{"code":"failed","message":"Window 300 did not come to the front"},"id":1,"ok":false})",
       R"("id":100)"},
      // Closed by ordering it out: its element still answers, the window list has it no more.
      {"", R"({"cmd":"window","window":300,"action":"close","id":1})",
       R"({"id":1,"ok":true,"result":{"closed":true,"id":300}})", R"("id":100)"},
      {"", R"({"cmd":"window","window":301,"action":"raise","id":1})",
       R"({"error":{"code":"failed","message":"Window 301 is on another Space or in full screen, out of reach from this Space"},"id":1,"ok":false})",
       R"("id":100)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const test::AgentRun run = test::run_agent(
        scene(c.browser), {c.request, R"({"cmd":"state","screenshot":false,"id":2})"});
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    ASSERT_EQ(run.responses.size(), 2u);
    EXPECT_EQ(test::text(run.responses[0]), c.answer);
    const json::Value* result = run.responses[1].as_object().find("result");
    ASSERT_NE(result, nullptr);
    const json::Array& windows = result->as_object().find("windows")->as_array();
    ASSERT_FALSE(windows.empty());
    EXPECT_NE(test::text(windows.front()).find(c.front), std::string::npos)
        << test::text(windows.front());
  }
}

}  // namespace
}  // namespace ombrix::actions_test
