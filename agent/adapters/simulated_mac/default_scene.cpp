#include "adapters/simulated_mac/default_scene.h"

#include <stdexcept>
#include <string>

#include "adapters/simulated_mac/scene_loader.h"

namespace ombrix::sim {

std::string_view default_scene_json() {
  return R"json({
  "displays": [
    {"id": 1, "bounds": [0, 0, 1512, 982], "pixelWidth": 3024, "main": true},
    {"id": 2, "bounds": [1512, 0, 1920, 1080], "pixelWidth": 1920, "main": false}
  ],
  "windows": [
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 501, "kCGWindowNumber": 101,
     "kCGWindowOwnerName": "Scribe", "kCGWindowName": "Notes.txt",
     "kCGWindowBounds": {"X": 100, "Y": 80, "Width": 900, "Height": 640}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 501, "kCGWindowNumber": 104,
     "kCGWindowOwnerName": "Scribe", "kCGWindowName": "Find",
     "kCGWindowBounds": {"X": 1050, "Y": 700, "Width": 400, "Height": 160}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 503, "kCGWindowNumber": 103,
     "kCGWindowOwnerName": "Vault", "kCGWindowName": "Vault",
     "kCGWindowBounds": {"X": 1050, "Y": 300, "Width": 420, "Height": 360}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 502, "kCGWindowNumber": 102,
     "kCGWindowOwnerName": "Navigator", "kCGWindowName": "Start Page",
     "kCGWindowBounds": {"X": 1600, "Y": 60, "Width": 1280, "Height": 900}},
    {"kCGWindowLayer": 25, "kCGWindowOwnerPID": 505, "kCGWindowNumber": 105,
     "kCGWindowOwnerName": "Menu Helper",
     "kCGWindowBounds": {"X": 1300, "Y": 0, "Width": 24, "Height": 24}}
  ],
  "apps": [
    {"pid": 501, "name": "Scribe", "bundleId": "com.ombrix.sim.scribe",
     "ax": {"id": "scribe", "attributes": {
       "AXRole": "AXApplication", "AXTitle": "Scribe",
       "AXFocusedWindow": {"ref": "scribe.window"}, "AXMainWindow": {"ref": "scribe.window"},
       "AXMenuBar": {"ref": "scribe.menubar"},
       "AXWindows": [{"ref": "scribe.window"}, {"ref": "scribe.find"}],
       "AXChildren": [
         {"id": "scribe.window", "window": 101, "minSize": [300, 200],
          "actions": {"AXRaise": 0},
          "attributes": {
           "AXRole": "AXWindow", "AXSubrole": "AXStandardWindow", "AXTitle": "Notes.txt",
           "AXMinimized": false, "AXCloseButton": {"ref": "scribe.window.close"},
           "AXPosition": {"point": [100, 80]}, "AXSize": {"size": [900, 640]},
           "AXChildren": [
             {"id": "scribe.save", "attributes": {"AXRole": "AXButton", "AXTitle": "Save",
               "AXPosition": {"point": [120, 100]}, "AXSize": {"size": [80, 28]}, "AXEnabled": true},
              "actions": {"AXPress": 0}},
             {"id": "scribe.share", "attributes": {"AXRole": "AXButton", "AXTitle": "Share",
               "AXPosition": {"point": [210, 100]}, "AXSize": {"size": [80, 28]}, "AXEnabled": false},
              "actions": {"AXPress": -25200}},
             {"id": "scribe.heading", "attributes": {"AXRole": "AXStaticText", "AXValue": "Account",
               "AXPosition": {"point": [120, 150]}, "AXSize": {"size": [200, 20]}}},
             {"id": "scribe.name", "attributes": {"AXRole": "AXTextField", "AXTitle": "Name",
               "AXValue": "Ada", "AXFocused": true,
               "AXPosition": {"point": [120, 180]}, "AXSize": {"size": [300, 24]}}},
             {"id": "scribe.password", "attributes": {"AXRole": "AXTextField",
               "AXSubrole": "AXSecureTextField", "AXPlaceholderValue": "Password",
               "AXValue": "hunter2",
               "AXPosition": {"point": [120, 214]}, "AXSize": {"size": [300, 24]}}},
             {"id": "scribe.remember", "attributes": {"AXRole": "AXCheckBox", "AXTitle": "Remember me",
               "AXValue": 1,
               "AXPosition": {"point": [120, 248]}, "AXSize": {"size": [140, 20]}},
              "actions": {"AXPress": 0}},
             {"id": "scribe.body", "attributes": {"AXRole": "AXTextArea", "AXDescription": "Body",
               "AXValue": "Hello from the simulated Mac",
               "AXPosition": {"point": [120, 290]}, "AXSize": {"size": [860, 400]}}},
             {"attributes": {"AXRole": "AXStaticText", "AXValue": "Saved",
               "AXPosition": {"point": [120, 700]}, "AXSize": {"size": [60, 16]}}},
             {"attributes": {"AXRole": "AXStaticText",
               "AXPosition": {"point": [200, 700]}, "AXSize": {"size": [10, 16]}}}
           ]}},
         {"id": "scribe.find", "window": 104, "actions": {"AXRaise": 0},
          "attributes": {
           "AXRole": "AXWindow", "AXSubrole": "AXDialog", "AXTitle": "Find",
           "AXMinimized": false, "AXCloseButton": {"ref": "scribe.find.close"},
           "AXPosition": {"point": [1050, 700]}, "AXSize": {"size": [400, 160]},
           "AXChildren": [
             {"attributes": {"AXRole": "AXTextField", "AXDescription": "Find", "AXValue": "hello",
               "AXPosition": {"point": [1070, 740]}, "AXSize": {"size": [260, 24]}}},
             {"attributes": {"AXRole": "AXButton", "AXTitle": "Next",
               "AXPosition": {"point": [1350, 740]}, "AXSize": {"size": [80, 24]}},
              "actions": {"AXPress": 0}}
           ]}}
       ]}}},
    {"pid": 502, "name": "Navigator", "bundleId": "com.ombrix.sim.navigator",
     "ax": {"attributes": {
       "AXRole": "AXApplication", "AXTitle": "Navigator",
       "AXFocusedWindow": {"ref": "navigator.window"},
       "AXChildren": [
         {"id": "navigator.window", "attributes": {
           "AXRole": "AXWindow", "AXTitle": "Start Page",
           "AXPosition": {"point": [1600, 60]}, "AXSize": {"size": [1280, 900]},
           "AXChildren": [
             {"attributes": {"AXRole": "AXTextField", "AXDescription": "Address",
               "AXValue": "https://example.com/",
               "AXPosition": {"point": [1700, 80]}, "AXSize": {"size": [900, 28]}}},
             {"attributes": {"AXRole": "AXLink", "AXTitle": "Example link",
               "AXPosition": {"point": [1700, 200]}, "AXSize": {"size": [120, 18]}},
              "actions": {"AXPress": 0}}
           ]}}
       ]}}},
    {"pid": 503, "name": "Vault", "bundleId": "com.ombrix.sim.vault",
     "ax": {"attributes": {
       "AXRole": "AXApplication", "AXTitle": "Vault",
       "AXFocusedWindow": {"ref": "vault.window"},
       "AXChildren": [
         {"id": "vault.window", "attributes": {
           "AXRole": "AXWindow", "AXTitle": "Vault",
           "AXPosition": {"point": [1050, 300]}, "AXSize": {"size": [420, 360]},
           "AXChildren": [
             {"attributes": {"AXRole": "AXTextField", "AXSubrole": "AXSecureTextField",
               "AXTitle": "Master password",
               "AXPosition": {"point": [1080, 340]}, "AXSize": {"size": [300, 24]}}}
           ]}}
       ]}}},
    {"pid": 504, "name": "Archive", "bundleId": "com.ombrix.sim.archive", "hidden": true},
    {"pid": 505, "name": "Menu Helper", "bundleId": "com.ombrix.sim.menuhelper", "policy": 1,
     "ax": {"attributes": {"AXRole": "AXApplication", "AXTitle": "Menu Helper",
       "AXExtrasMenuBar": {"attributes": {"AXRole": "AXMenuBar", "AXChildren": [
         {"actions": {"AXPress": 0, "AXCancel": 0},
          "attributes": {"AXRole": "AXMenuBarItem", "AXTitle": "", "AXDescription": "Menu Helper",
           "AXEnabled": true, "AXPosition": {"point": [1300, 0]}, "AXSize": {"size": [24, 24]},
           "AXChildren": [{"attributes": {"AXRole": "AXMenu", "AXChildren": [
             {"actions": {"AXPress": 0},
              "attributes": {"AXRole": "AXMenuItem", "AXTitle": "Show Status", "AXEnabled": true}}]}}]}}]}}}}}
  ],
  "elements": [
    {"id": "scribe.window.close", "actions": {"AXPress": 0},
     "attributes": {"AXRole": "AXButton", "AXSubrole": "AXCloseButton"}},
    {"id": "scribe.find.close", "actions": {"AXPress": 0},
     "attributes": {"AXRole": "AXButton", "AXSubrole": "AXCloseButton"}},
    {"id": "scribe.menubar", "attributes": {"AXRole": "AXMenuBar", "AXChildren": [
      {"ref": "scribe.menu.file"}, {"ref": "scribe.menu.edit"}, {"ref": "scribe.menu.view"}]}},
    {"id": "scribe.menu.file", "actions": {"AXPress": 0, "AXCancel": 0},
     "attributes": {"AXRole": "AXMenuBarItem", "AXTitle": "File", "AXEnabled": true,
       "AXChildren": [{"attributes": {"AXRole": "AXMenu", "AXChildren": [
         {"ref": "scribe.menu.new"}, {"ref": "scribe.menu.save"}, {"ref": "scribe.menu.saveas"},
         {"attributes": {"AXRole": "AXMenuItem", "AXTitle": "", "AXEnabled": false}},
         {"ref": "scribe.menu.recent"}, {"ref": "scribe.menu.print"}]}}]}},
    {"id": "scribe.menu.new", "actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem",
      "AXTitle": "New", "AXEnabled": true, "AXMenuItemCmdChar": "N", "AXMenuItemCmdModifiers": 0}},
    {"id": "scribe.menu.save", "actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem",
      "AXTitle": "Save", "AXEnabled": true, "AXMenuItemCmdChar": "S", "AXMenuItemCmdModifiers": 0}},
    {"id": "scribe.menu.saveas", "actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem",
      "AXTitle": "Save As…", "AXEnabled": true, "AXMenuItemCmdChar": "S",
      "AXMenuItemCmdModifiers": 1}},
    {"id": "scribe.menu.recent", "actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem",
      "AXTitle": "Open Recent", "AXEnabled": true, "AXChildren": [
        {"attributes": {"AXRole": "AXMenu", "AXChildren": [{"ref": "scribe.menu.recent.notes"}]}}]}},
    {"id": "scribe.menu.recent.notes", "actions": {"AXPress": 0}, "attributes": {
      "AXRole": "AXMenuItem", "AXTitle": "Notes.txt", "AXEnabled": true}},
    {"id": "scribe.menu.print", "actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem",
      "AXTitle": "Print…", "AXEnabled": false, "AXMenuItemCmdChar": "P",
      "AXMenuItemCmdModifiers": 0}},
    {"id": "scribe.menu.edit", "actions": {"AXPress": 0, "AXCancel": 0},
     "attributes": {"AXRole": "AXMenuBarItem", "AXTitle": "Edit", "AXEnabled": true,
       "AXChildren": [{"attributes": {"AXRole": "AXMenu", "AXChildren": [
         {"actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem", "AXTitle": "Copy",
           "AXEnabled": true, "AXMenuItemCmdChar": "C", "AXMenuItemCmdModifiers": 0}},
         {"actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem", "AXTitle": "Paste",
           "AXEnabled": true, "AXMenuItemCmdChar": "V", "AXMenuItemCmdModifiers": 0}}]}}]}},
    {"id": "scribe.menu.view", "actions": {"AXPress": 0, "AXCancel": 0},
     "attributes": {"AXRole": "AXMenuBarItem", "AXTitle": "View", "AXEnabled": true,
       "AXChildren": [{"attributes": {"AXRole": "AXMenu", "AXChildren": [
         {"actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem",
           "AXTitle": "Show Ruler", "AXEnabled": true, "AXMenuItemMarkChar": "✓"}},
         {"actions": {"AXPress": 0}, "attributes": {"AXRole": "AXMenuItem",
           "AXTitle": "Full Screen", "AXEnabled": true, "AXMenuItemCmdChar": "F",
           "AXMenuItemCmdModifiers": 4}}]}}]}}
  ],
  "clipboard": {"text": "Lunch at 12:30"},
  "frontmost": 501,
  "bundles": {
    "/Applications/Scribe.app": "com.ombrix.sim.scribe",
    "/Applications/Navigator.app": "com.ombrix.sim.navigator",
    "/Applications/Vault.app": "com.ombrix.sim.vault",
    "/Applications/Archive.app": "com.ombrix.sim.archive"
  },
  "pointer": [700, 500]
})json";
}

Scene default_scene() {
  std::string error;
  std::optional<Scene> scene = load_scene_text(default_scene_json(), &error);
  // The text is fixed in the source; a failure here is a programming fault.
  if (!scene) throw std::logic_error("default scene: " + error);
  return std::move(*scene);
}

}  // namespace ombrix::sim
