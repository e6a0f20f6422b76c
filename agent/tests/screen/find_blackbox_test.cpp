// Runs the built agent for find and for waits on an element: what matches, that the numbers
// are a snapshot every action takes, the refusals, and how much smaller a find answer is than
// the state a model would otherwise read.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "agent_process.h"
#include "json/writer.h"
#include "state_scene.h"

namespace ombrix::test {
namespace {

std::string text(const json::Value& value) {
  return json::to_compact_string(value);
}

std::string member(const json::Value& response, std::string_view name) {
  const json::Value* value = response.as_object().find(name);
  return value != nullptr ? text(*value) : "<absent>";
}

// An editor window of `count` elements (ids e0, e1, ...) in rows of buttons, text and fields, of
// which those with a number in `matches` say "Checkout" (in their title, value or description, in
// turn). `extra` holds further scene members, each preceded by a comma.
std::string crowded_scene(int count, const std::vector<int>& matches,
                          const std::string& extra = "") {
  std::string children;
  for (int i = 0; i < count; ++i) {
    const bool match = std::find(matches.begin(), matches.end(), i) != matches.end();
    const std::string n = std::to_string(i);
    const std::string place = R"("AXPosition": {"point": [)" + std::to_string(10 + (i % 10) * 90) +
                              "," + std::to_string(10 + (i / 10) * 25) +
                              R"(]}, "AXSize": {"size": [80, 20]})";
    std::string attributes;
    switch (i % 3) {
      case 0:
        attributes = R"("AXRole": "AXButton", "AXTitle": ")" +
                     (match ? "Checkout " + n : "Item " + n) + R"(")";
        break;
      case 1:
        attributes = R"("AXRole": "AXStaticText", "AXValue": ")" +
                     (match ? "Go to checkout " + n : "Price " + n) + R"(")";
        break;
      default:
        attributes = R"("AXRole": "AXTextField", "AXTitle": "Field )" + n +
                     R"(", "AXValue": "", "AXDescription": ")" +
                     (match ? "CHECKOUT code" : "Quantity") + R"(")";
    }
    if (!children.empty()) children += ",";
    children += R"({"id": "e)" + n + R"(", "attributes": {)" + attributes + ", " + place + "}}";
  }
  return R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1000, 800], "pixelWidth": 2000, "main": true}],
  "windows": [{"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 101,
     "kCGWindowOwnerName": "Shop", "kCGWindowName": "Cart",
     "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 1000, "Height": 800}}],
  "apps": [{"pid": 10, "name": "Shop", "bundleId": "com.shop", "ax": {"attributes": {
      "AXFocusedWindow": {"ref": "window"},
      "AXChildren": [{"id": "window", "attributes": {"AXRole": "AXWindow", "AXTitle": "Cart",
        "AXPosition": {"point": [0, 0]}, "AXSize": {"size": [1000, 800]},
        "AXChildren": [)" +
         children + R"(]}}]}}}],
  "frontmost": 10)" +
         extra + "}";
}

TEST(FindAgentTest, ListsTheMatchesAsASnapshotEveryActionTakes) {
  const AgentRun run =
      run_agent(state_scene(), {R"({"cmd":"state","screenshot":false,"id":1})",
                                R"({"cmd":"find","text":"ok","id":2})",
                                R"({"cmd":"click","element":1,"snapshot":2,"id":3})",
                                R"({"cmd":"press","element":1,"snapshot":1,"id":4})",
                                R"({"cmd":"find","text":"HELL","role":"textfield","id":5})",
                                R"({"cmd":"find","role":"AXButton","maxElements":1,"id":6})",
                                R"({"cmd":"find","text":"nothing like it","id":7})",
                                R"({"cmd":"find","role":"Knob","id":8})"});
  ASSERT_EQ(run.responses.size(), 8u) << run.standard_error;
  EXPECT_EQ(member(run.responses[1], "result"),
            R"({"elements":[{"frame":{"height":30,"width":80,"x":120,"y":340},"id":1,)"
            R"("label":"OK","role":"Button"}],"snapshot":2,"window":"Doc"})");
  EXPECT_EQ(member(run.responses[2], "result"), R"({"at":{"x":160,"y":355}})");
  // The state's numbers are stale once a find has answered.
  EXPECT_EQ(member(run.responses[3], "error"),
            R"({"code":"stale","message":"Element numbers belong to an older screen state"})");
  // Matched by its value, the role named in any case; elements beyond the display are found.
  EXPECT_EQ(member(run.responses[4], "result"),
            R"({"elements":[{"focused":true,"frame":{"height":24,"width":300,"x":120,"y":140},)"
            R"("id":1,"role":"TextField","value":"hello"}],"snapshot":3,"window":"Doc"})");
  EXPECT_EQ(member(run.responses[5], "result"),
            R"({"elements":[{"frame":{"height":30,"width":80,"x":120,"y":340},"id":1,)"
            R"("label":"OK","role":"Button"}],"elementsTruncated":true,"snapshot":4,)"
            R"("window":"Doc"})");
  EXPECT_EQ(member(run.responses[6], "result"), R"({"elements":[],"snapshot":5,"window":"Doc"})");
  EXPECT_EQ(member(run.responses[7], "error"),
            R"({"code":"bad_request","message":"Unknown role Knob"})");
}

TEST(FindAgentTest, IsRefusedAsAnActionIs) {
  const AgentRun run = run_agent(state_scene(R"(, "frontmost": 30)"),
                                 {R"({"cmd":"configure","passwordManagers":["com.pm"],"id":0})",
                                  R"({"cmd":"find","role":"textfield","id":1})"});
  ASSERT_EQ(run.responses.size(), 2u) << run.standard_error;
  EXPECT_EQ(member(run.responses[1], "error"),
            R"({"code":"password_manager","message":"Vault is a password manager"})");

  const AgentRun locked =
      run_agent(state_scene(R"(, "locked": true)"), {R"({"cmd":"find","text":"ok","id":1})"});
  ASSERT_EQ(locked.responses.size(), 1u) << locked.standard_error;
  EXPECT_EQ(member(locked.responses[0], "error"),
            R"({"code":"locked","message":"This Mac is locked"})");
}

// On a 300-element window where 5 elements match, the find answer is what a model reads
// instead of the whole state: it must cost at least ten times fewer tokens. Tokens follow the
// bytes of the JSON text closely, so the bytes are compared.
TEST(FindAgentTest, AnswersInAFractionOfAFullState) {
  const AgentRun run =
      run_agent(crowded_scene(300, {3, 100, 151, 202, 299}),
                {R"({"cmd":"state","screenshot":false,"id":1})", R"({"cmd":"state","id":2})",
                 R"({"cmd":"find","text":"checkout","id":3})"});
  ASSERT_EQ(run.responses.size(), 3u) << run.standard_error;
  const json::Object& found = run.responses[2].as_object().find("result")->as_object();
  const json::Array& elements = found.find("elements")->as_array();
  std::vector<std::string> labels;
  for (const json::Value& element : elements) {
    const json::Object& fields = element.as_object();
    const json::Value* label = fields.find("label");
    const json::Value* value = fields.find("value");
    labels.push_back(label ? label->as_string() : value->as_string());
  }
  // By title, value and description (the field keeps its title as label), in walk order.
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Checkout 3", "Go to checkout 100", "Go to checkout 151",
                                      "Go to checkout 202", "Field 299"}));
  const std::size_t elements_only = text(run.responses[0]).size();
  const std::size_t with_screenshot = text(run.responses[1]).size();
  const std::size_t find = text(run.responses[2]).size();
  RecordProperty("state_bytes", static_cast<int>(elements_only));
  RecordProperty("state_with_screenshot_bytes", static_cast<int>(with_screenshot));
  RecordProperty("find_bytes", static_cast<int>(find));
  EXPECT_GE(elements_only, 10 * find) << elements_only << " against " << find;
}

TEST(FindAgentTest, WaitsForAnElementToAppearOrDisappear) {
  // Button "Item 0" is renamed "Done" 150 ms into the first request.
  const AgentRun run =
      run_agent(crowded_scene(6, {}, R"(, "changes": [{"during": 1, "atMs": 150,
        "element": {"id": "e0", "attributes": {"AXTitle": "Done"}}}])"),
                {R"({"cmd":"wait","for":"appear","text":"done","role":"button","id":1})",
                 R"({"cmd":"wait","for":"disappear","text":"Item 0","timeoutMs":100,"id":2})",
                 R"({"cmd":"wait","for":"disappear","text":"item 3","timeoutMs":100,"id":3})",
                 R"({"cmd":"wait","for":"appear","role":"checkbox","timeoutMs":100,"id":4})",
                 R"({"cmd":"wait","for":"appear","id":5})"});
  ASSERT_EQ(run.responses.size(), 5u) << run.standard_error;
  const auto result = [&](std::size_t i) { return *run.responses[i].as_object().find("result"); };
  EXPECT_EQ(member(result(0), "appeared"), "true");
  EXPECT_GE(result(0).as_object().find("elapsedMs")->as_unsigned(), 150u);
  // "Item 0" became "Done" during the first wait: gone at once.
  EXPECT_EQ(member(result(1), "disappeared"), "true");
  EXPECT_EQ(member(result(2), "disappeared"), "false");
  EXPECT_EQ(member(result(3), "appeared"), "false");
  EXPECT_GE(result(3).as_object().find("elapsedMs")->as_unsigned(), 100u);
  EXPECT_EQ(
      member(run.responses[4], "error"),
      R"({"code":"bad_request","message":"text or role is required to wait for an element"})");

  const AgentRun refused = run_agent(state_scene(R"(, "frontmost": 30)"),
                                     {R"({"cmd":"configure","passwordManagers":["com.pm"],"id":0})",
                                      R"({"cmd":"wait","for":"appear","text":"x","id":1})"});
  ASSERT_EQ(refused.responses.size(), 2u) << refused.standard_error;
  EXPECT_EQ(member(refused.responses[1], "error"),
            R"({"code":"password_manager","message":"Vault is a password manager"})");
}

}  // namespace
}  // namespace ombrix::test
