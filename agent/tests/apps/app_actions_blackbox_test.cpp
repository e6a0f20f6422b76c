// The built agent quitting, hiding and unhiding applications on the simulated Mac: a quit
// that goes, one that asks about unsaved changes, and the guards in front of all three.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_process.h"
#include "json/writer.h"

namespace ombrix::actions_test {
namespace {

// Editor (pid 10) has an unsaved document: asked to quit, it shows a sheet with "Don't Save".
// Browser (pid 30) quits at once. Vault (pid 20) is the password manager once configured.
constexpr std::string_view kAppsScene = R"json({
  "displays": [{"id": 1, "bounds": [0, 0, 1600, 1000], "pixelWidth": 1600, "main": true}],
  "windows": [
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 100,
     "kCGWindowOwnerName": "Editor", "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 400, "Height": 400}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 300,
     "kCGWindowOwnerName": "Browser", "kCGWindowBounds": {"X": 1000, "Y": 0, "Width": 400, "Height": 400}}
  ],
  "apps": [
    {"pid": 10, "name": "Editor", "bundleId": "com.example.editor",
     "quitAsks": {"attributes": {"AXRole": "AXSheet", "AXChildren": [
       {"attributes": {"AXRole": "AXButton", "AXTitle": "Don't Save",
                       "AXPosition": {"point": [20, 300]}, "AXSize": {"size": [90, 24]}}}]}},
     "ax": {"attributes": {"AXFocusedWindow": {"ref": "editor.window"},
       "AXChildren": [{"id": "editor.window", "attributes": {"AXRole": "AXWindow",
         "AXTitle": "Notes", "AXChildren": []}}]}}},
    {"pid": 20, "name": "Vault", "bundleId": "com.example.vault"},
    {"pid": 30, "name": "Browser", "bundleId": "com.example.browser"}
  ],
  "frontmost": 10
})json";

TEST(AppActionsBlackBox, QuitsHidesAndUnhides) {
  const test::AgentRun run = test::run_agent(
      kAppsScene, {
                      R"({"cmd":"configure","passwordManagers":["com.example.vault"]})",
                      R"({"cmd":"hide","name":"browser"})",
                      R"({"cmd":"unhide","bundleId":"com.example.browser"})",
                      R"({"cmd":"quit","name":"Browser"})",
                      R"({"cmd":"quit","name":"Editor"})",
                      R"({"cmd":"find","role":"button"})",
                      R"({"cmd":"apps"})",
                  });
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const std::string editor = R"({"bundleId":"com.example.editor","name":"Editor","pid":10})";
  const std::string browser = R"({"bundleId":"com.example.browser","name":"Browser","pid":30})";
  EXPECT_EQ(run.answers(),
            (std::vector<std::string>{
                R"({"passwordManagers":1})",
                R"({"hidden":)" + browser + "}",
                R"({"unhidden":)" + browser + "}",
                R"({"app":)" + browser + R"(,"quit":true})",
                R"({"app":)" + editor + R"(,"asking":true,"quit":false})",
                R"({"elements":[{"frame":{"height":24,"width":90,"x":20,"y":300},"id":1,)"
                R"("label":"Don't Save","role":"Button"}],"snapshot":1,"window":"Notes"})",
                R"({"apps":[{"active":true,"bundleId":"com.example.editor","hidden":false,)"
                R"("name":"Editor","passwordManager":false,"pid":10},{"active":false,)"
                R"("bundleId":"com.example.vault","hidden":false,"name":"Vault",)"
                R"("passwordManager":true,"pid":20}]})",
            }));
  std::vector<std::string> asked;
  for (const std::string_view kind : {"hide", "unhide", "terminate"}) {
    for (const json::Object& record : run.records(kind)) {
      asked.push_back(std::string(kind) + " " + json::to_compact_string(*record.find("pid")));
    }
  }
  EXPECT_EQ(asked,
            (std::vector<std::string>{"hide 30", "unhide 30", "terminate 30", "terminate 10"}));
}

TEST(AppActionsBlackBox, RefusedBeforeAnythingIsAsked) {
  const test::AgentRun run = test::run_agent(
      kAppsScene, {
                      R"({"cmd":"configure","passwordManagers":["com.example.vault"]})",
                      R"({"cmd":"quit","name":"vault"})",
                      R"({"cmd":"hide","bundleId":"com.example.vault"})",
                      R"({"cmd":"unhide","name":"Vault"})",
                      R"({"cmd":"quit","name":"Nope"})",
                      R"({"cmd":"hide"})",
                  });
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(
      run.answers(),
      (std::vector<std::string>{
          R"({"passwordManagers":1})",
          R"({"code":"password_manager","message":"Vault is a password manager"})",
          R"({"code":"password_manager","message":"com.example.vault is a password manager"})",
          R"({"code":"password_manager","message":"Vault is a password manager"})",
          R"({"code":"not_found","message":"Nope is not running. Open it instead."})",
          R"({"code":"bad_request","message":"name or bundleId is required"})",
      }));
  const std::string locked_scene =
      std::string(kAppsScene.substr(0, kAppsScene.rfind('}'))) + R"(, "locked": true})";
  const test::AgentRun locked =
      test::run_agent(locked_scene, {R"({"cmd":"quit","name":"Browser"})"});
  ASSERT_EQ(locked.exit_status, 0) << locked.standard_error;
  EXPECT_EQ(locked.answers(),
            (std::vector<std::string>{R"({"code":"locked","message":"This Mac is locked"})"}));
  EXPECT_TRUE(run.records("terminate").empty());
  EXPECT_TRUE(locked.records("terminate").empty());
  EXPECT_TRUE(run.records("hide").empty());
}

}  // namespace
}  // namespace ombrix::actions_test
