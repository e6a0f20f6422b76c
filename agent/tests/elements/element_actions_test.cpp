#include "desktop/ax/element_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/input/pointer_actions.h"
#include "event_text.h"
#include "sim_fixture.h"

namespace ombrix::actions_test {
namespace {

// Editor (pid 10) is frontmost with one window of four elements; the snapshot
// lists them in this order, so their numbers are 1 to 4.
constexpr std::string_view kElementScene = R"json({
  "displays": [{"id": 1, "bounds": [0, 0, 1600, 1000], "pixelWidth": 1600, "main": true}],
  "windows": [
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 100,
     "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 800, "Height": 600}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 200,
     "kCGWindowBounds": {"X": 900, "Y": 0, "Width": 400, "Height": 400}}
  ],
  "apps": [
    {"pid": 10, "name": "Editor", "bundleId": "com.example.editor",
     "ax": {"attributes": {"AXRole": "AXApplication", "AXFocusedWindow": {"ref": "window"},
       "AXChildren": [
         {"id": "window", "attributes": {"AXRole": "AXWindow", "AXTitle": "Doc",
           "AXPosition": {"point": [0, 0]}, "AXSize": {"size": [800, 600]},
           "AXChildren": [
             {"id": "save", "attributes": {"AXRole": "AXButton", "AXTitle": "Save",
               "AXPosition": {"point": [10, 20]}, "AXSize": {"size": [100, 31]}},
              "actions": {"AXPress": 0}},
             {"id": "share", "attributes": {"AXRole": "AXButton", "AXTitle": "Share",
               "AXPosition": {"point": [200, 20]}, "AXSize": {"size": [100, 30]}},
              "actions": {"AXPress": -25206}},
             {"id": "name", "attributes": {"AXRole": "AXTextField", "AXTitle": "Name",
               "AXValue": "Ada",
               "AXPosition": {"point": [10, 100]}, "AXSize": {"size": [300, 24]}}},
             {"id": "locked", "attributes": {"AXRole": "AXTextField", "AXTitle": "Fixed",
               "AXValue": "42",
               "AXPosition": {"point": [10, 200]}, "AXSize": {"size": [300, 24]}},
              "setErrors": {"AXValue": -25200}}
           ]}}]}}},
    {"pid": 20, "name": "Vault", "bundleId": "com.example.vault"}
  ],
  "frontmost": 10
})json";

class ElementActionsTest : public SimFixture {
 protected:
  void SetUp() override {
    load(kElementScene);
    snapshot_ = take_snapshot();
  }

  // Actions of the accessibility service: "press <element> <result>" and
  // "set <element> <value> <result>".
  std::vector<std::string> ax_calls() {
    std::vector<std::string> out;
    for (const json::Object& record : records()) {
      const std::string& kind = record.find("record")->as_string();
      if (kind == "event") continue;
      const std::string element = record.find("element")->as_string();
      const std::string result = std::to_string(integer(record, "result"));
      if (kind == "setValue") {
        out.push_back("set " + element + " '" + record.find("value")->as_string() + "' " + result);
      } else {
        out.push_back(kind + " " + element + " " + record.find("action")->as_string() + " " +
                      result);
      }
    }
    return out;
  }

  std::int64_t snapshot_ = 0;
};

TEST_F(ElementActionsTest, PressAnswersAndRefusals) {
  struct Case {
    PressCommand command;
    std::string answer;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {{1, snapshot_}, "{}", {"action save AXPress 0"}},
      {{2, snapshot_},
       "failed: The element did not accept a press (-25206)",
       {"action share AXPress -25206"}},
      {{1, snapshot_ - 1}, "stale: Element numbers belong to an older screen state", {}},
      {{99, snapshot_ - 1}, "stale: Element numbers belong to an older screen state", {}},
      {{0, snapshot_}, "not_found: No element with that number in the latest screen state", {}},
      {{-1, snapshot_}, "not_found: No element with that number in the latest screen state", {}},
      {{5, snapshot_}, "not_found: No element with that number in the latest screen state", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SetUp();
    EXPECT_EQ(text(desktop::press(context(), c.command)), c.answer);
    EXPECT_EQ(ax_calls(), c.calls);
  }
}

TEST_F(ElementActionsTest, SetValueAnswersAndChangesTheValue) {
  struct Case {
    SetValueCommand command;
    std::string answer;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {{3, snapshot_, "Grace"}, "{}", {"set name 'Grace' 0"}},
      {{3, snapshot_, ""}, "{}", {"set name '' 0"}},
      {{4, snapshot_, "7"},
       "failed: That element's value cannot be set (-25200)",
       {"set locked '7' -25200"}},
      {{3, snapshot_ + 1, "x"}, "stale: Element numbers belong to an older screen state", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SetUp();
    EXPECT_EQ(text(desktop::set_value(context(), c.command)), c.answer);
    EXPECT_EQ(ax_calls(), c.calls);
  }
  // The same numbers keep working: the commands never change the snapshot.
  ASSERT_EQ(text(desktop::set_value(context(), SetValueCommand{3, snapshot_, "Ada"})), "{}");
  EXPECT_EQ(*scene().find_element("name")->attributes.find("AXValue")->string(), "Ada");
}

TEST_F(ElementActionsTest, GuardRunsAfterResolution) {
  struct Condition {
    const char* name;
    std::function<void(ElementActionsTest&)> set_up;
    std::string answer;
  };
  const Condition conditions[] = {
      {"accessibility off", [](ElementActionsTest& t) { t.scene().accessibility = false; },
       "accessibility_off: Accessibility permission is off"},
      {"locked", [](ElementActionsTest& t) { t.scene().set_locked(true); },
       "locked: This Mac is locked"},
      // The element belongs to Editor, but the guard tests the frontmost app.
      {"password manager frontmost",
       [](ElementActionsTest& t) {
         t.configure_vault();
         t.scene().frontmost = 20;
       },
       "password_manager: Vault is a password manager"},
  };
  for (const Condition& condition : conditions) {
    SCOPED_TRACE(condition.name);
    load(kElementScene);
    snapshot_ = take_snapshot();
    condition.set_up(*this);
    EXPECT_EQ(text(desktop::press(context(), PressCommand{1, snapshot_})), condition.answer);
    EXPECT_EQ(text(desktop::set_value(context(), SetValueCommand{3, snapshot_, "x"})),
              condition.answer);
    // Resolution comes first.
    EXPECT_EQ(text(desktop::press(context(), PressCommand{1, snapshot_ + 1})),
              "stale: Element numbers belong to an older screen state");
    EXPECT_TRUE(records().empty());
  }
}

TEST_F(ElementActionsTest, PressAfterTheAppQuitIsStale) {
  scene().find_app(10)->terminated = true;
  EXPECT_EQ(text(desktop::press(context(), PressCommand{1, snapshot_})),
            "stale: The app of that screen state has quit");
  EXPECT_TRUE(records().empty());
}

TEST_F(ElementActionsTest, ClickAndScrollAimAtTheLiveCentre) {
  EXPECT_EQ(
      text(desktop::click(
          context(), ClickCommand{ElementTarget{1, snapshot_}, Button::kLeft, 1, std::nullopt, {}},
          counting_pause())),
      R"({"at":{"x":60,"y":36}})");
  // Moved since the state command: the frame is read again.
  scene().find_element("share")->attributes.set("AXPosition", desktop::Point{400, 50});
  EXPECT_EQ(text(desktop::scroll(context(),
                                 ScrollCommand{ElementTarget{2, snapshot_}, 0, 1, std::nullopt, {}},
                                 counting_pause())),
            "{}");
  const std::vector<json::Object> posted = events();
  ASSERT_EQ(posted.size(), 5u);
  EXPECT_EQ(pointer_text(posted[0]), "5 60,35.5 b0 s0 tap0");
  EXPECT_EQ(scroll_text(posted[4]), "wheel 1,0,0 unit1 at 450,65 tap0");
}

TEST_F(ElementActionsTest, PointerActionsAtOlderElementsPostNothing) {
  scene().accessibility = false;
  EXPECT_EQ(text(desktop::click(
                context(),
                ClickCommand{ElementTarget{1, snapshot_ - 1}, Button::kLeft, 1, std::nullopt, {}},
                counting_pause())),
            "stale: Element numbers belong to an older screen state");
  EXPECT_EQ(text(desktop::scroll(context(),
                                 ScrollCommand{ElementTarget{9, snapshot_}, 0, 1, std::nullopt, {}},
                                 counting_pause())),
            "not_found: No element with that number in the latest screen state");
  EXPECT_TRUE(records().empty());
}

}  // namespace
}  // namespace ombrix::actions_test
