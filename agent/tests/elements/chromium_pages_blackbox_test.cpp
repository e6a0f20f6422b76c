// Chromium-family browsers on a real Mac, through the built agents: the web tree that is
// built only for AXEnhancedUserInterface and only some time after it is set, and window
// moves that animate while that attribute is on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_process.h"
#include "json_text.h"

namespace ombrix::actions_test {
namespace {

const json::Value* member(const json::Value& response, std::string_view path) {
  const json::Value* value = &response;
  while (!path.empty() && value != nullptr && value->is_object()) {
    const std::size_t dot = path.find('.');
    value = value->as_object().find(path.substr(0, dot));
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
  return value;
}

// Browser (pid 10) is frontmost: window 100 holds a web area with one link.
std::string browser_scene(const std::string& chromium) {
  return R"({
    "displays": [{"id": 1, "bounds": [0, 0, 1600, 1000], "pixelWidth": 1600, "main": true}],
    "windows": [{"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 100,
                 "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 800, "Height": 600}}],
    "apps": [{"pid": 10, "name": "Browser", "bundleId": "com.example.browser", )" +
         chromium + R"(
      "ax": {"attributes": {"AXRole": "AXApplication", "AXFocusedWindow": {"ref": "window"},
                            "AXWindows": [{"ref": "window"}]}}}],
    "frontmost": 10,
    "elements": [
      {"id": "window", "window": 100, "attributes": {"AXRole": "AXWindow", "AXTitle": "Page",
        "AXPosition": {"point": [0, 0]}, "AXSize": {"size": [800, 600]},
        "AXChildren": [{"ref": "web"}]}},
      {"id": "web", "attributes": {"AXRole": "AXWebArea", "AXChildren": [{"ref": "link"}]}},
      {"id": "link", "attributes": {"AXRole": "AXLink", "AXTitle": "Docs",
        "AXPosition": {"point": [20, 40]}, "AXSize": {"size": [80, 20]}}}
    ]})";
}

// The page's elements appear once the browser has built its tree for AXEnhancedUserInterface;
// until then the state says the web area is still being built rather than answering an empty
// page as final. The application is asked once for the whole process, not at every state and
// every poll of a wait.
TEST(ChromiumPagesBlackBox, TheWebTreeIsAskedForOnceAndReportedWhileBuilt) {
  const test::AgentRun run = test::run_agent(
      browser_scene(R"("chromium": {"buildMs": 300},)"),
      {R"({"cmd":"state","screenshot":false,"id":1})", R"({"cmd":"wait","timeoutMs":3000,"id":2})",
       R"({"cmd":"state","screenshot":false,"id":3})"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 3u);
  EXPECT_EQ(test::text(*member(run.responses[0], "result.elements")), "[]");
  EXPECT_EQ(test::text(*member(run.responses[0], "result.webAreaBuilding")), "true");
  EXPECT_EQ(test::text(*member(run.responses[1], "result.changed")), "true");
  const std::string later = test::text(*member(run.responses[2], "result.elements"));
  EXPECT_NE(later.find(R"("label":"Docs","role":"Link")"), std::string::npos) << later;
  EXPECT_EQ(member(run.responses[2], "result.webAreaBuilding"), nullptr);

  std::size_t asked = 0;
  for (const json::Object& set : run.records("setValue")) {
    const std::string& attribute = set.find("attribute")->as_string();
    if (attribute == "AXEnhancedUserInterface" || attribute == "AXManualAccessibility") ++asked;
  }
  EXPECT_EQ(asked, 2u);
}

// While AXEnhancedUserInterface is on, the browser animates window moves and resizes: the
// answer gives the bounds the window ends at, not a frame from the middle of the animation.
TEST(ChromiumPagesBlackBox, WindowChangesAnswerWithTheFinalBounds) {
  const test::AgentRun run = test::run_agent(
      browser_scene(R"("chromium": {"buildMs": 0, "animationMs": 250},)"),
      {R"({"cmd":"state","screenshot":false,"id":1})",
       R"({"cmd":"window","window":100,"action":"move","x":200,"y":150,"id":2})",
       R"({"cmd":"window","window":100,"action":"resize","width":400,"height":300,"id":3})"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 3u);
  EXPECT_EQ(test::text(*member(run.responses[1], "result.bounds")),
            R"({"height":600,"width":800,"x":200,"y":150})");
  EXPECT_EQ(test::text(*member(run.responses[2], "result.bounds")),
            R"({"height":300,"width":400,"x":200,"y":150})");
}

}  // namespace
}  // namespace ombrix::actions_test
