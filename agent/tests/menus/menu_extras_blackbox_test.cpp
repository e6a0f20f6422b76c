// The built agent listing and pressing menu-bar extras on the simulated Mac: every application's
// extras in one list, an extra named by its description or told apart by its application, a menu
// that fills only as it opens, and a password manager's extras never read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_process.h"
#include "json/writer.h"

namespace ombrix::actions_test {
namespace {

// Editor (pid 10) has Sync, whose menu holds Pause Syncing while closed, and an extra with only
// a description, Status. Backup (pid 50) has one titled Status, whose menu fills as it opens.
// Control Center (pid 40) has an extra without title or description. Vault (pid 20) is the
// password manager once configured; its extras menu bar is watched.
constexpr std::string_view kExtrasScene = R"json({
  "apps": [
    {"pid": 10, "name": "Editor", "bundleId": "com.example.editor",
     "ax": {"attributes": {"AXExtrasMenuBar": {"ref": "editor.extras"}}}},
    {"pid": 20, "name": "Vault", "bundleId": "com.example.vault",
     "ax": {"watch": ["AXExtrasMenuBar"], "attributes": {"AXExtrasMenuBar": {"ref": "vault.extras"}}}},
    {"pid": 30, "name": "Browser", "bundleId": "com.example.browser"},
    {"pid": 40, "name": "Control Center", "bundleId": "com.example.controlcenter",
     "ax": {"attributes": {"AXExtrasMenuBar": {"ref": "cc.extras"}}}},
    {"pid": 50, "name": "Backup", "bundleId": "com.example.backup",
     "ax": {"attributes": {"AXExtrasMenuBar": {"ref": "backup.extras"}}}}
  ],
  "frontmost": 10,
  "elements": [
    {"id": "editor.extras", "attributes": {"AXRole": "AXMenuBar",
       "AXChildren": [{"ref": "sync"}, {"ref": "editor.status"}]}},
    {"id": "sync", "actions": {"AXPress": 0, "AXCancel": 0},
     "attributes": {"AXRole": "AXMenuBarItem", "AXTitle": "Sync", "AXEnabled": true,
       "AXPosition": {"point": [1300, 0]}, "AXSize": {"size": [24, 24]},
       "AXChildren": [{"ref": "sync.menu"}]}},
    {"id": "sync.menu", "attributes": {"AXRole": "AXMenu", "AXChildren": [{"ref": "pause"}]}},
    {"id": "pause", "actions": {"AXPress": 0},
     "attributes": {"AXRole": "AXMenuItem", "AXTitle": "Pause Syncing", "AXEnabled": true}},
    {"id": "editor.status", "actions": {"AXPress": 0},
     "attributes": {"AXRole": "AXMenuBarItem", "AXTitle": "", "AXDescription": "Status",
       "AXEnabled": true, "AXPosition": {"point": [1330, 0]}, "AXSize": {"size": [24, 24]}}},
    {"id": "vault.extras", "attributes": {"AXRole": "AXMenuBar", "AXChildren": [{"ref": "vault.item"}]}},
    {"id": "vault.item", "actions": {"AXPress": 0},
     "attributes": {"AXRole": "AXMenuBarItem", "AXTitle": "Vault", "AXEnabled": true}},
    {"id": "cc.extras", "attributes": {"AXRole": "AXMenuBar", "AXChildren": [{"ref": "cc.item"}]}},
    {"id": "cc.item", "attributes": {"AXRole": "AXMenuBarItem",
       "AXPosition": {"point": [1400, 0]}, "AXSize": {"size": [30, 24]}}},
    {"id": "backup.extras", "attributes": {"AXRole": "AXMenuBar", "AXChildren": [{"ref": "backup.status"}]}},
    {"id": "backup.status", "fillsOnOpen": true, "actions": {"AXPress": {"result": -25204}, "AXCancel": 0},
     "attributes": {"AXRole": "AXMenuBarItem", "AXTitle": "Status", "AXEnabled": true,
       "AXPosition": {"point": [1360, 0]}, "AXSize": {"size": [24, 24]},
       "AXChildren": [{"ref": "backup.menu"}]}},
    {"id": "backup.menu", "attributes": {"AXRole": "AXMenu", "AXChildren": [{"ref": "back-up-now"}]}},
    {"id": "back-up-now", "actions": {"AXPress": 0},
     "attributes": {"AXRole": "AXMenuItem", "AXTitle": "Back Up Now", "AXEnabled": true}}
  ]
})json";

TEST(MenuExtrasBlackBox, ListsEveryAppsExtrasAndPressesThemAlongTheirMenus) {
  const test::AgentRun run = test::run_agent(
      kExtrasScene,
      {
          R"({"cmd":"configure","passwordManagers":["com.example.vault"]})",
          R"({"cmd":"menuExtras"})",
          R"({"cmd":"menuExtras","path":["sync","PAUSE SYNCING"]})",
          R"({"cmd":"menuExtras","path":["status"]})",
          R"({"cmd":"menuExtras","path":["Status"],"bundleId":"com.example.editor"})",
          R"({"cmd":"menuExtras","path":["Status","Back Up Now"],"bundleId":"com.example.backup"})",
          R"({"cmd":"menuExtras","path":["Vault"]})",
          R"({"cmd":"menuExtras","path":["Vault"],"bundleId":"com.example.vault"})",
          R"({"cmd":"menuExtras","path":["Sync","Resume"]})",
          R"({"cmd":"menuExtras","path":[]})",
      });
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const auto app = [](std::string_view name, std::string_view bundle, int pid) {
    return R"({"app":{"bundleId":"com.example.)" + std::string(bundle) + R"(","name":")" +
           std::string(name) + R"(","pid":)" + std::to_string(pid) + "},";
  };
  EXPECT_EQ(
      run.answers(),
      (std::vector<std::string>{
          R"({"passwordManagers":1})",
          R"({"extras":[)" + app("Editor", "editor", 10) +
              R"("enabled":true,"frame":{"height":24,"width":24,"x":1300,"y":0},"title":"Sync"},)" +
              app("Editor", "editor", 10) +
              R"("description":"Status","enabled":true,"frame":{"height":24,"width":24,"x":1330,"y":0}},)" +
              app("Control Center", "controlcenter", 40) +
              R"("enabled":true,"frame":{"height":24,"width":30,"x":1400,"y":0}},)" +
              app("Backup", "backup", 50) +
              R"("enabled":true,"frame":{"height":24,"width":24,"x":1360,"y":0},"title":"Status"}],)"
              R"("truncated":false})",
          R"({"pressed":["Sync","Pause Syncing"]})",
          R"({"code":"bad_request","message":"2 menu-bar extras are called status: give bundleId"})",
          R"({"pressed":["Status"]})",
          // The press opens the menu, answering late as an opening press does; it is read open.
          R"({"pressed":["Status","Back Up Now"]})",
          R"({"code":"not_found","message":"No menu-bar extra Vault"})",
          R"({"code":"password_manager","message":"com.example.vault is a password manager"})",
          R"({"code":"not_found","message":"No menu item Sync > Resume in Editor"})",
          R"({"code":"bad_request","message":"path must name at least one title"})",
      }));
  std::vector<std::string> pressed;
  for (const json::Object& record : run.records("action")) {
    pressed.push_back(json::to_compact_string(*record.find("action")));
  }
  EXPECT_EQ(pressed, (std::vector<std::string>{R"("AXPress")", R"("AXPress")", R"("AXPress")",
                                               R"("AXPress")"}));
  EXPECT_TRUE(run.records("read").empty()) << "a password manager's extras were read";
}

TEST(MenuExtrasBlackBox, RefusedOnALockedScreen) {
  const std::string locked_scene =
      std::string(kExtrasScene.substr(0, kExtrasScene.rfind('}'))) + R"(, "locked": true})";
  const test::AgentRun run = test::run_agent(
      locked_scene,
      {R"({"cmd":"menuExtras"})", R"({"cmd":"menuExtras","path":["Sync","Pause Syncing"]})"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const std::string locked = R"({"code":"locked","message":"This Mac is locked"})";
  EXPECT_EQ(run.answers(), (std::vector<std::string>{locked, locked}));
  EXPECT_TRUE(run.records("action").empty());
}

}  // namespace
}  // namespace ombrix::actions_test
