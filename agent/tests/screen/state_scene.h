#pragma once

#include <string>

namespace ombrix::test {

// A Mac for state commands. Display 1 (main, Retina, 1000 x 800 points) and
// display 2 to its right. Editor (pid 10, frontmost) shows window 101 "Doc"
// on display 1 with a button "OK", a text field and an off-display button;
// Vault (pid 30, "com.pm") shows window 103 on display 1; Viewer (pid 20) shows
// window 102 on display 2 and has neither a focused nor a main window.
// `extra` holds further scene members, each preceded by a comma; it may
// replace "frontmost", "permissions" or "displays" (later members win).
inline std::string state_scene(const std::string& extra = "") {
  return R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1000, 800], "pixelWidth": 2000, "main": true},
               {"id": 2, "bounds": [1000, 0, 1000, 800], "pixelWidth": 1000}],
  "windows": [
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 101,
     "kCGWindowOwnerName": "Editor", "kCGWindowName": "Doc",
     "kCGWindowBounds": {"X": 100, "Y": 100, "Width": 400, "Height": 300}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 103,
     "kCGWindowOwnerName": "Vault", "kCGWindowName": "Vault",
     "kCGWindowBounds": {"X": 600, "Y": 400, "Width": 300, "Height": 200}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 102,
     "kCGWindowOwnerName": "Viewer", "kCGWindowName": "Photo",
     "kCGWindowBounds": {"X": 1200, "Y": 100, "Width": 500, "Height": 400}}],
  "apps": [
    {"pid": 10, "name": "Editor", "bundleId": "com.editor", "ax": {"attributes": {
      "AXFocusedWindow": {"ref": "editor.window"},
      "AXChildren": [{"id": "editor.window", "attributes": {
        "AXRole": "AXWindow", "AXTitle": "Doc",
        "AXPosition": {"point": [100, 100]}, "AXSize": {"size": [400, 300]},
        "AXChildren": [
          {"attributes": {"AXRole": "AXButton", "AXTitle": "OK",
                          "AXPosition": {"point": [120, 340]}, "AXSize": {"size": [80, 30]}}},
          {"attributes": {"AXRole": "AXTextField", "AXValue": "hello", "AXFocused": true,
                          "AXPosition": {"point": [120, 140]}, "AXSize": {"size": [300, 24]}}},
          {"attributes": {"AXRole": "AXButton", "AXTitle": "Far",
                          "AXPosition": {"point": [1500, 140]}, "AXSize": {"size": [80, 30]}}}]}}]}}},
    {"pid": 30, "name": "Vault", "bundleId": "com.pm", "ax": {"attributes": {
      "AXFocusedWindow": {"ref": "vault.window"},
      "AXChildren": [{"id": "vault.window", "attributes": {
        "AXRole": "AXWindow", "AXTitle": "Vault",
        "AXPosition": {"point": [600, 400]}, "AXSize": {"size": [300, 200]},
        "AXChildren": [
          {"attributes": {"AXRole": "AXTextField", "AXSubrole": "AXSecureTextField",
                          "AXPosition": {"point": [620, 450]}, "AXSize": {"size": [200, 24]}}}]}}]}}},
    {"pid": 20, "name": "Viewer", "bundleId": "com.viewer", "ax": {"attributes": {
      "AXChildren": [{"attributes": {"AXRole": "AXButton", "AXTitle": "Zoom",
                      "AXPosition": {"point": [1300, 150]}, "AXSize": {"size": [60, 20]}}}]}}}],
  "frontmost": 10,
  "pointer": [300, 250])" +
         extra + "}";
}

}  // namespace ombrix::test
