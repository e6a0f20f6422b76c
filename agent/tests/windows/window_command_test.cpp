// The window command on the simulated Mac: every action read back from the window's element
// and seen in the window server's list, the window that keeps to its limits, and the refusals.

#include <gtest/gtest.h>

#include <string>

#include "request_exchange.h"

namespace ombrix::actions_test {
namespace {

// Editor (pid 10) has Doc (101: between 200 by 150 and 800 by 600 points) and Notes (102, whose
// close button fails); Vault (pid 20) has window 201. The screen locks before request 14.
constexpr std::string_view kScene = R"json(
{
  "displays": [{"id": 1, "bounds": [0, 0, 1200, 800], "pixelWidth": 1200, "main": true}],
  "windows": [
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 101, "kCGWindowOwnerName": "Editor",
     "kCGWindowName": "Doc", "kCGWindowBounds": {"X": 100, "Y": 100, "Width": 400, "Height": 300}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 102, "kCGWindowOwnerName": "Editor",
     "kCGWindowName": "Notes", "kCGWindowBounds": {"X": 150, "Y": 150, "Width": 300, "Height": 200}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 201, "kCGWindowOwnerName": "Vault",
     "kCGWindowBounds": {"X": 700, "Y": 100, "Width": 300, "Height": 300}}
  ],
  "apps": [
    {"pid": 10, "name": "Editor", "bundleId": "com.example.editor",
     "ax": {"attributes": {"AXWindows": [{"ref": "doc"}, {"ref": "notes"}]}}},
    {"pid": 20, "name": "Vault", "bundleId": "com.example.vault",
     "ax": {"attributes": {"AXWindows": [{"ref": "vault"}]}}}
  ],
  "frontmost": 10,
  "elements": [
    {"id": "doc", "window": 101, "minSize": [200, 150], "maxSize": [800, 600], "actions": {"AXRaise": 0},
     "attributes": {"AXRole": "AXWindow", "AXPosition": {"point": [100, 100]}, "AXSize": {"size": [400, 300]},
       "AXMinimized": false, "AXCloseButton": {"ref": "doc-close"}}},
    {"id": "doc-close", "actions": {"AXPress": 0}, "attributes": {"AXRole": "AXButton"}},
    {"id": "notes", "window": 102, "actions": {"AXRaise": 0},
     "attributes": {"AXRole": "AXWindow", "AXPosition": {"point": [150, 150]}, "AXSize": {"size": [300, 200]},
       "AXMinimized": false, "AXCloseButton": {"ref": "notes-close"}}},
    {"id": "notes-close", "actions": {"AXPress": -25200}, "attributes": {"AXRole": "AXButton"}},
    {"id": "vault", "window": 201, "actions": {"AXRaise": 0},
     "attributes": {"AXRole": "AXWindow", "AXPosition": {"point": [700, 100]}, "AXSize": {"size": [300, 300]}}}
  ],
  "changes": [{"before": 14, "locked": true}]
}
)json";

std::string window_ids(const json::Value& state) {
  std::string ids;
  for (const json::Value& window :
       state.as_object().find("result")->as_object().find("windows")->as_array()) {
    ids += std::to_string(window.as_object().find("id")->as_unsigned()) + " ";
  }
  return ids;
}

TEST(WindowCommand, EveryActionAnswersTheWindowAsItIsNow) {
  const std::string state = R"({"cmd":"state","screenshot":false,"elements":false,"id":0})";
  const test::AgentRun run = expect_exchanges(
      kScene,
      {
          {R"({"cmd":"window","window":101,"action":"move","x":50,"y":60})",
           R"({"id":null,"ok":true,"result":{"bounds":{"height":300,"width":400,"x":50,"y":60},"id":101,"minimized":false}})"},
          // Wider and flatter than the window allows: it takes its own limits.
          {R"({"cmd":"window","window":101,"action":"resize","width":1000,"height":100})",
           R"({"id":null,"ok":true,"result":{"bounds":{"height":150,"width":800,"x":50,"y":60},"id":101,"minimized":false}})"},
          {state, ""},
          {R"({"cmd":"window","window":101,"action":"minimize"})",
           R"({"id":null,"ok":true,"result":{"bounds":{"height":150,"width":800,"x":50,"y":60},"id":101,"minimized":true}})"},
          {state, ""},
          // Off screen, yet still found by its number.
          {R"({"cmd":"window","window":101,"action":"restore"})",
           R"({"id":null,"ok":true,"result":{"bounds":{"height":150,"width":800,"x":50,"y":60},"id":101,"minimized":false}})"},
          {R"({"cmd":"window","window":102,"action":"raise"})",
           R"({"id":null,"ok":true,"result":{"bounds":{"height":200,"width":300,"x":150,"y":150},"id":102,"minimized":false}})"},
          {state, ""},
          {R"({"cmd":"window","window":102,"action":"close"})",
           R"x({"error":{"code":"failed","message":"Window 102 did not close (-25200)"},"id":null,"ok":false})x"},
          {R"({"cmd":"window","window":101,"action":"close"})",
           R"({"id":null,"ok":true,"result":{"closed":true,"id":101}})"},
          {state, ""},
          {R"({"cmd":"window","window":101,"action":"raise"})",
           R"({"error":{"code":"not_found","message":"No window 101 is open"},"id":null,"ok":false})"},
          {R"({"cmd":"configure","passwordManagers":["com.example.vault"]})", ""},
          {R"({"cmd":"window","window":102,"action":"raise"})",
           R"({"error":{"code":"locked","message":"This Mac is locked"},"id":null,"ok":false})"},
      });
  ASSERT_EQ(run.responses.size(), 14u);
  // The window server's list follows each change: new bounds, off screen while minimized,
  // raised to the front, gone once closed.
  EXPECT_NE(json::to_compact_string(run.responses[2])
                .find(R"("bounds":{"height":150,"width":800,"x":50,"y":60})"),
            std::string::npos);
  EXPECT_EQ(window_ids(run.responses[2]), "101 102 201 ");
  EXPECT_EQ(window_ids(run.responses[4]), "102 201 ");
  EXPECT_EQ(window_ids(run.responses[7]), "102 101 201 ");
  EXPECT_EQ(window_ids(run.responses[10]), "102 201 ");
}

TEST(WindowCommand, RefusesBadArgumentsAndPasswordManagerWindows) {
  expect_exchanges(
      kScene,
      {
          {R"({"cmd":"configure","passwordManagers":["com.example.vault"]})", ""},
          {R"({"cmd":"window","window":201,"action":"move","x":0,"y":0})",
           R"({"error":{"code":"password_manager","message":"Vault is a password manager"},"id":null,"ok":false})"},
          {R"({"cmd":"window","window":201,"action":"close"})",
           R"({"error":{"code":"password_manager","message":"Vault is a password manager"},"id":null,"ok":false})"},
          {R"({"cmd":"window","window":201,"action":"raise"})",
           R"({"error":{"code":"password_manager","message":"Vault is a password manager"},"id":null,"ok":false})"},
          {R"({"cmd":"window","window":102,"action":"move","x":5})",
           R"({"error":{"code":"bad_request","message":"x and y are required to move a window"},"id":null,"ok":false})"},
          {R"({"cmd":"window","window":102,"action":"resize","width":0,"height":10})",
           R"({"error":{"code":"bad_request","message":"width and height must be greater than 0"},"id":null,"ok":false})"},
          {R"({"cmd":"window","window":102,"action":"resize","width":10,"height":0})",
           R"({"error":{"code":"bad_request","message":"width and height must be greater than 0"},"id":null,"ok":false})"},
          {R"({"cmd":"window","window":102,"action":"spin"})",
           R"({"error":{"code":"bad_request","message":"Bad window request: unknown variant `spin`, expected one of `move`, `resize`, `minimize`, `restore`, `close`, `raise`"},"id":null,"ok":false})"},
          {R"({"cmd":"window","action":"raise"})",
           R"({"error":{"code":"bad_request","message":"Bad window request: missing field `window`"},"id":null,"ok":false})"},
      });
}

}  // namespace
}  // namespace ombrix::actions_test
