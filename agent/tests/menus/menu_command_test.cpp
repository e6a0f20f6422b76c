// The menu command on the simulated Mac: the menu bar listed as a tree, items pressed along
// their path, and the refusals (a disabled item, a missing one, a password manager in front).

#include "desktop/menus/menu_command.h"

#include <gtest/gtest.h>

#include <string>

#include "json/writer.h"
#include "request_exchange.h"

namespace ombrix::actions_test {
namespace {

// Editor (pid 10) is frontmost: File holds New (command-N), Save As… (shift-command-S), a
// separator, Export (disabled) and Recent with a submenu; View holds the checked Show Ruler.
// Vault (pid 20) comes to the front before request 7.
constexpr std::string_view kScene = R"json({
  "apps": [
    {"pid": 10, "name": "Editor", "bundleId": "com.example.editor",
     "ax": {"attributes": {"AXMenuBar": {"ref": "bar"}}}},
    {"pid": 20, "name": "Vault", "bundleId": "com.example.vault",
     "ax": {"attributes": {"AXMenuBar": {"ref": "vault-bar"}}}}
  ],
  "frontmost": 10,
  "elements": [
    {"id": "bar", "attributes": {"AXRole": "AXMenuBar", "AXChildren": [{"ref": "file"}, {"ref": "view"}]}},
    {"id": "file", "actions": {"AXPress": 0, "AXCancel": 0},
     "attributes": {"AXRole": "AXMenuBarItem", "AXTitle": "File", "AXEnabled": true,
       "AXChildren": [{"ref": "file-menu"}]}},
    {"id": "file-menu", "attributes": {"AXRole": "AXMenu",
       "AXChildren": [{"ref": "new"}, {"ref": "save-as"}, {"ref": "separator"}, {"ref": "export"}, {"ref": "recent"}]}},
    {"id": "new", "actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem", "AXTitle": "New",
       "AXEnabled": true, "AXMenuItemCmdChar": "N", "AXMenuItemCmdModifiers": 0}},
    {"id": "save-as", "actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem",
       "AXTitle": "Save As…", "AXEnabled": true, "AXMenuItemCmdChar": "S", "AXMenuItemCmdModifiers": 1}},
    {"id": "separator", "attributes": {"AXRole": "AXMenuItem", "AXTitle": "", "AXEnabled": false}},
    {"id": "export", "actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem", "AXTitle": "Export",
       "AXEnabled": false}},
    {"id": "recent", "actions": {"AXPress": {"answerMs": "never"}}, "attributes": {"AXRole": "AXMenuItem",
       "AXTitle": "Recent", "AXEnabled": true, "AXChildren": [{"ref": "recent-menu"}]}},
    {"id": "recent-menu", "attributes": {"AXRole": "AXMenu", "AXChildren": [{"ref": "notes"}]}},
    {"id": "notes", "actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem",
       "AXTitle": "Notes.txt", "AXEnabled": true, "AXMenuItemCmdChar": "1", "AXMenuItemCmdModifiers": 14}},
    {"id": "view", "actions": {"AXPress": 0, "AXCancel": 0},
     "attributes": {"AXRole": "AXMenuBarItem", "AXTitle": "View", "AXEnabled": true,
       "AXChildren": [{"ref": "view-menu"}]}},
    {"id": "view-menu", "attributes": {"AXRole": "AXMenu", "AXChildren": [{"ref": "ruler"}]}},
    {"id": "ruler", "actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem",
       "AXTitle": "Show Ruler", "AXEnabled": true, "AXMenuItemMarkChar": "✓"}},
    {"id": "vault-bar", "attributes": {"AXRole": "AXMenuBar", "AXChildren": []}}
  ],
  "changes": [{"before": 7, "front": 20}]
})json";

TEST(MenuCommand, ListsTheMenuBarAndPressesItemsAlongTheirPath) {
  const test::AgentRun run = expect_exchanges(
      kScene,
      {
          {R"({"cmd":"configure","passwordManagers":["com.example.vault"]})", ""},
          {R"({"cmd":"menu"})",
           R"({"id":null,"ok":true,"result":{"app":{"bundleId":"com.example.editor","name":"Editor","pid":10},"menus":[)"
           R"({"checked":false,"enabled":true,"items":[)"
           R"({"checked":false,"enabled":true,"shortcut":{"key":"n","modifiers":["command"]},"title":"New"},)"
           R"({"checked":false,"enabled":true,"shortcut":{"key":"s","modifiers":["command","shift"]},"title":"Save As…"},)"
           R"({"checked":false,"enabled":false,"title":"Export"},)"
           R"({"checked":false,"enabled":true,"items":[{"checked":false,"enabled":true,"shortcut":{"key":"1","modifiers":["option","control"]},"title":"Notes.txt"}],"title":"Recent"}],"title":"File"},)"
           R"({"checked":false,"enabled":true,"items":[{"checked":true,"enabled":true,"title":"Show Ruler"}],"title":"View"}],"truncated":false}})"},
          // Titles compare in any letter case; the answer spells them as the menus do.
          {R"({"cmd":"menu","path":["file","SAVE AS…"]})",
           R"({"id":null,"ok":true,"result":{"pressed":["File","Save As…"]}})"},
          // Opening Recent would block until the messaging timeout: it is not opened.
          {R"({"cmd":"menu","path":["File","Recent","Notes.txt"]})",
           R"({"id":null,"ok":true,"result":{"pressed":["File","Recent","Notes.txt"]}})"},
          {R"({"cmd":"menu","path":["File","Export"]})",
           R"({"error":{"code":"failed","message":"Export is disabled"},"id":null,"ok":false})"},
          {R"({"cmd":"menu","path":["File","Print"]})",
           R"({"error":{"code":"not_found","message":"No menu item File > Print in Editor"},"id":null,"ok":false})"},
          {R"({"cmd":"menu"})",
           R"({"error":{"code":"password_manager","message":"Vault is a password manager"},"id":null,"ok":false})"},
          {R"({"cmd":"menu","path":["File"]})",
           R"({"error":{"code":"password_manager","message":"Vault is a password manager"},"id":null,"ok":false})"},
      });
  // Only the item at the end of a path is pressed, through its closed menus: no menu opens on
  // screen, and a refused path presses nothing.
  std::string actions;
  for (const json::Object& record : run.records("action")) {
    actions += record.find("element")->as_string() + ":" + record.find("action")->as_string() + " ";
  }
  EXPECT_EQ(actions, "save-as:AXPress notes:AXPress ");
}

// A chain of menus nested `levels` deep below the menu bar: L1 > L2 > ...
std::string nested_menus(int levels) {
  std::string elements =
      R"({"id": "bar", "attributes": {"AXRole": "AXMenuBar", "AXChildren": [{"ref": "i1"}]}})";
  for (int level = 1; level <= levels; ++level) {
    const std::string n = std::to_string(level);
    const std::string children =
        level < levels ? R"(, "AXChildren": [{"ref": "m)" + n + R"("}])" : "";
    elements += R"(, {"id": "i)" + n + R"(", "attributes": {"AXRole": ")" +
                (level == 1 ? "AXMenuBarItem" : "AXMenuItem") + R"(", "AXTitle": "L)" + n +
                R"(", "AXEnabled": true)" + children + "}}";
    if (level < levels) {
      elements += R"(, {"id": "m)" + n +
                  R"(", "attributes": {"AXRole": "AXMenu", "AXChildren": [{"ref": "i)" +
                  std::to_string(level + 1) + R"("}]}})";
    }
  }
  return R"({"apps": [{"pid": 10, "name": "Editor", "ax": {"attributes": {"AXMenuBar": {"ref": "bar"}}}}],
    "frontmost": 10, "elements": [)" +
         elements + "]}";
}

// The listing goes down to kMaxMenuDepth levels and says when a deeper menu was left out.
TEST(MenuCommand, ListsMenusDownToTheDepthBound) {
  for (const int levels : {desktop::kMaxMenuDepth, desktop::kMaxMenuDepth + 1}) {
    const test::AgentRun run = test::run_agent(nested_menus(levels), {R"({"cmd":"menu"})"});
    ASSERT_EQ(run.responses.size(), 1u) << run.standard_error;
    const std::string answer = json::to_compact_string(run.responses[0]);
    int listed = 0;
    while (answer.find("\"title\":\"L" + std::to_string(listed + 1) + "\"") != std::string::npos) {
      ++listed;
    }
    EXPECT_EQ(listed, desktop::kMaxMenuDepth) << answer;
    EXPECT_NE(
        answer.find(levels > desktop::kMaxMenuDepth ? "\"truncated\":true" : "\"truncated\":false"),
        std::string::npos)
        << answer;
  }
}

// A menu the application fills only as it opens has no items closed: that one is opened, and
// read once open; the others on the path are still passed closed.
TEST(MenuCommand, AMenuFilledAsItOpensIsOpenedToReadIt) {
  const test::AgentRun run = expect_exchanges(
      R"json({
    "apps": [{"pid": 10, "name": "Editor", "bundleId": "com.example.editor",
              "ax": {"attributes": {"AXMenuBar": {"ref": "bar"}}}}],
    "frontmost": 10,
    "elements": [
      {"id": "bar", "attributes": {"AXRole": "AXMenuBar", "AXChildren": [{"ref": "file"}]}},
      {"id": "file", "actions": {"AXPress": 0, "AXCancel": 0}, "attributes": {"AXRole": "AXMenuBarItem",
        "AXTitle": "File", "AXChildren": [{"ref": "file-menu"}]}},
      {"id": "file-menu", "attributes": {"AXRole": "AXMenu", "AXChildren": [{"ref": "recent"}]}},
      {"id": "recent", "fillsOnOpen": true, "actions": {"AXPress": 0}, "attributes": {
        "AXRole": "AXMenuItem", "AXTitle": "Open Recent", "AXChildren": [{"ref": "recent-menu"}]}},
      {"id": "recent-menu", "attributes": {"AXRole": "AXMenu", "AXChildren": [{"ref": "notes"}]}},
      {"id": "notes", "actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem",
        "AXTitle": "Notes.txt"}}
    ]})json",
      {{R"({"cmd":"menu","path":["File","Open Recent","Notes.txt"]})",
        R"({"id":null,"ok":true,"result":{"pressed":["File","Open Recent","Notes.txt"]}})"}});
  std::string actions;
  for (const json::Object& record : run.records("action")) {
    actions += record.find("element")->as_string() + ":" + record.find("action")->as_string() + " ";
  }
  EXPECT_EQ(actions, "recent:AXPress notes:AXPress ");
}

// Keys drawn as glyphs (⌫, function keys) leave AXMenuItemCmdChar empty: the glyph names the
// key, or else the virtual key code; a code alone never makes a character key.
TEST(MenuCommand, ShortcutsDrawnAsGlyphsAreListed) {
  expect_exchanges(
      R"json({
    "apps": [{"pid": 10, "name": "Editor", "bundleId": "com.example.editor",
              "ax": {"attributes": {"AXMenuBar": {"ref": "bar"}}}}],
    "frontmost": 10,
    "elements": [
      {"id": "bar", "attributes": {"AXRole": "AXMenuBar", "AXChildren": [{"ref": "edit"}]}},
      {"id": "edit", "attributes": {"AXRole": "AXMenuBarItem", "AXTitle": "Edit",
        "AXChildren": [{"ref": "menu"}]}},
      {"id": "menu", "attributes": {"AXRole": "AXMenu", "AXChildren": [
        {"attributes": {"AXRole": "AXMenuItem", "AXTitle": "Delete", "AXMenuItemCmdChar": "",
          "AXMenuItemCmdGlyph": 23, "AXMenuItemCmdVirtualKey": 51, "AXMenuItemCmdModifiers": 0}},
        {"attributes": {"AXRole": "AXMenuItem", "AXTitle": "Refresh", "AXMenuItemCmdChar": "",
          "AXMenuItemCmdGlyph": 115, "AXMenuItemCmdModifiers": 8}},
        {"attributes": {"AXRole": "AXMenuItem", "AXTitle": "Clear", "AXMenuItemCmdChar": "",
          "AXMenuItemCmdVirtualKey": 117, "AXMenuItemCmdModifiers": 2}},
        {"attributes": {"AXRole": "AXMenuItem", "AXTitle": "About", "AXMenuItemCmdChar": "",
          "AXMenuItemCmdVirtualKey": 0, "AXMenuItemCmdModifiers": 0}}]}}
    ]})json",
      {{R"({"cmd":"menu"})",
        R"({"id":null,"ok":true,"result":{"app":{"bundleId":"com.example.editor","name":"Editor","pid":10},"menus":[)"
        R"({"checked":false,"enabled":true,"items":[)"
        R"({"checked":false,"enabled":true,"shortcut":{"key":"delete","modifiers":["command"]},"title":"Delete"},)"
        R"({"checked":false,"enabled":true,"shortcut":{"key":"f5","modifiers":[]},"title":"Refresh"},)"
        R"({"checked":false,"enabled":true,"shortcut":{"key":"forwarddelete","modifiers":["command","option"]},"title":"Clear"},)"
        R"({"checked":false,"enabled":true,"title":"About"}],"title":"Edit"}],"truncated":false}})"}});
}

}  // namespace
}  // namespace ombrix::actions_test
