#include "adapters/simulated_mac/scene_loader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "adapters/simulated_mac/default_scene.h"
#include "adapters/simulated_mac/simulated_mac.h"

namespace ombrix::sim {
namespace {

using desktop::PlatformValue;

// One attribute value as the scene gives it and the kind it must keep.
struct KindCase {
  std::string name;
  std::string json;
  PlatformValue::Kind kind;
};

// Names the case in test listings, so that test names stay the same from build to build.
void PrintTo(const KindCase& c, std::ostream* out) {
  *out << c.name;
}

class AttributeKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(AttributeKindTest, JsonValueBecomesPlatformValueOfItsKind) {
  std::string error;
  auto scene = load_scene_text(
      R"({"apps": [{"pid": 1, "ax": {"attributes": {"AXValue": )" + GetParam().json + "}}}]}",
      &error);
  ASSERT_TRUE(scene) << error;
  SimulatedMac mac(std::move(*scene));
  const desktop::AttributeRead read =
      mac.copy_attribute_value(mac.create_application(1), "AXValue");
  ASSERT_EQ(read.error, desktop::kAxSuccess);
  ASSERT_TRUE(read.value);
  EXPECT_EQ(read.value->kind(), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AttributeKindTest,
    testing::Values(KindCase{"String", R"("text")", PlatformValue::Kind::kString},
                    KindCase{"Boolean", "false", PlatformValue::Kind::kBoolean},
                    KindCase{"Integer", "-3", PlatformValue::Kind::kNumber},
                    KindCase{"Real", "2.5", PlatformValue::Kind::kNumber},
                    KindCase{"Null", "null", PlatformValue::Kind::kOther},
                    KindCase{"Array", R"([1, "a"])", PlatformValue::Kind::kArray},
                    KindCase{"Dictionary", R"({"X": 1})", PlatformValue::Kind::kDictionary},
                    KindCase{"Point", R"({"point": [1, 2]})", PlatformValue::Kind::kPoint},
                    KindCase{"Size", R"({"size": [3, 4]})", PlatformValue::Kind::kSize},
                    KindCase{"Element", R"({"attributes": {}})", PlatformValue::Kind::kElement},
                    KindCase{"PointWithExtraMember", R"({"point": [1, 2], "z": 0})",
                             PlatformValue::Kind::kDictionary}));

TEST(SceneLoader, MalformedWindowDictionariesKeepTheirKinds) {
  std::string error;
  auto scene = load_scene_text(R"({"windows": [
      {"kCGWindowLayer": "0", "kCGWindowOwnerPID": 1.5, "kCGWindowBounds": [1, 2, 3, 4]},
      {"kCGWindowNumber": 18446744073709551615},
      7]})",
                               &error);
  ASSERT_TRUE(scene) << error;
  SimulatedMac mac(std::move(*scene));
  const auto windows = mac.copy_window_info(desktop::kWindowListOnScreenNoDesktop, 0);
  ASSERT_TRUE(windows && windows->array());
  const desktop::PlatformArray& list = *windows->array();
  ASSERT_EQ(list.size(), 3u);
  const desktop::PlatformDictionary& first = *list[0].dictionary();
  EXPECT_TRUE(first.find("kCGWindowLayer")->string());
  EXPECT_EQ(first.find("kCGWindowOwnerPID")->number()->to_int64(), std::nullopt);
  EXPECT_FALSE(mac.rect_from_dictionary(*first.find("kCGWindowBounds")));
  // Beyond the signed range the number cannot be read as a 64-bit integer.
  EXPECT_EQ(list[1].dictionary()->find("kCGWindowNumber")->number()->to_int64(), std::nullopt);
  EXPECT_TRUE(list[2].number());
}

TEST(SceneLoader, NullListsSimulateFailures) {
  std::string error;
  auto scene = load_scene_text(R"({"windows": null, "displays": null, "session": null,
                                   "eventSource": false})",
                               &error);
  ASSERT_TRUE(scene) << error;
  SimulatedMac mac(std::move(*scene));
  EXPECT_FALSE(mac.copy_window_info(desktop::kWindowListOnScreenNoDesktop, 0));
  EXPECT_FALSE(mac.active_display_list(16));
  EXPECT_FALSE(mac.copy_session_dictionary());
  EXPECT_FALSE(mac.create_event_source(desktop::kEventSourceStateHidSystem));
}

TEST(SceneLoader, ReferencesShareOneElement) {
  std::string error;
  auto scene = load_scene_text(R"({"apps": [{"pid": 5, "ax": {"attributes": {
      "AXFocusedWindow": {"ref": "w"},
      "AXChildren": [{"id": "w", "attributes": {"AXRole": "AXWindow"}}]}}}]})",
                               &error);
  ASSERT_TRUE(scene) << error;
  SimulatedMac mac(std::move(*scene));
  const desktop::ElementHandle app = mac.create_application(5);
  const auto focused = mac.copy_attribute_value(app, "AXFocusedWindow");
  const auto children = mac.copy_attribute_value(app, "AXChildren");
  ASSERT_TRUE(focused.value && children.value);
  // Two objects of one element, as on a Mac: what is set through one is read through the other.
  const desktop::ElementHandle& window = *children.value->array()->at(0).element();
  ASSERT_EQ(mac.set_attribute_value(*focused.value->element(), "AXTitle", PlatformValue("Doc")),
            desktop::kAxSuccess);
  EXPECT_EQ(mac.copy_attribute_value(window, "AXTitle").value, PlatformValue("Doc"));
  EXPECT_EQ(mac.get_pid(*focused.value->element()).pid, 5);
}

struct ErrorCase {
  std::string name;
  std::string json;
  std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
  *out << c.name;
}

class SceneErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(SceneErrorTest, StructuralMistakesAreExplained) {
  std::string error;
  EXPECT_FALSE(load_scene_text(GetParam().json, &error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, SceneErrorTest,
    testing::Values(
        ErrorCase{"NotJson", "{", "not JSON at byte"},
        ErrorCase{"NotAnObject", "[]", "must be a JSON object"},
        ErrorCase{"UnknownKey", R"({"window": []})", "unknown scene key \"window\""},
        ErrorCase{"AppWithoutPid", R"({"apps": [{"name": "A"}]})", "app 0 needs \"pid\""},
        ErrorCase{"PidOutOfRange", R"({"apps": [{"pid": 4294967296}]})", "app 0 \"pid\""},
        ErrorCase{"PolicyOutOfRange", R"({"apps": [{"pid": 1, "policy": 3}]})", "\"policy\""},
        ErrorCase{"ShortBounds", R"({"displays": [{"id": 1, "bounds": [0, 0, 1]}]})",
                  "display 0 \"bounds\""},
        ErrorCase{"UndeclaredReference",
                  R"({"apps": [{"pid": 1, "ax": {"attributes": {"AXMainWindow": {"ref": "w"}}}}]})",
                  "element \"w\" is referenced but never declared"},
        ErrorCase{"DuplicateId",
                  R"({"apps": [{"pid": 1, "ax": {"id": "a", "attributes": {}}},
                               {"pid": 2, "ax": {"id": "a", "attributes": {}}}]})",
                  "declared twice"},
        ErrorCase{
            "ActionResultNotInteger",
            R"({"apps": [{"pid": 1, "ax": {"attributes": {}, "actions": {"AXPress": "ok"}}}]})",
            "\"AXPress\""},
        ErrorCase{"LockedAndSession", R"({"locked": true, "session": true})", "exclude each other"},
        ErrorCase{"NoMainDisplay", R"({"displays": [{"id": 1, "bounds": [0, 0, 10, 10]}]})",
                  "exactly one display must be \"main\", not 0"},
        ErrorCase{"MainDisplayAwayFromOrigin",
                  R"({"displays": [{"id": 1, "bounds": [5, 0, 10, 10], "main": true}]})",
                  "the main display must be at (0, 0)"},
        ErrorCase{"DisplayNumberedZero",
                  R"({"displays": [{"id": 0, "bounds": [0, 0, 10, 10], "main": true}]})",
                  "display identifiers must not be 0"},
        ErrorCase{"DelayNeitherNumberNorNever", R"({"apps": [{"pid": 1, "axDelayMs": "soon"}]})",
                  "app 0 \"axDelayMs\" must be \"never\" or a number"},
        ErrorCase{"ElementEntryWithoutId", R"({"elements": [{"attributes": {}}]})",
                  "\"elements\" entries need \"id\" and \"attributes\""},
        ErrorCase{"ChangeWithoutRequest", R"({"changes": [{"locked": true}]})",
                  "change 0 needs \"before\" or \"afterEvents\" and exactly one change"},
        ErrorCase{"ChangeOfUnknownApp", R"({"changes": [{"before": 1, "quit": 7}]})",
                  "change 0 \"quit\": no app has pid 7"},
        ErrorCase{"UnknownChange", R"({"changes": [{"before": 1, "explode": 7}]})",
                  "change 0 \"explode\" is not a change the simulated Mac knows"},
        ErrorCase{"WindowNumberZero",
                  R"({"apps": [{"pid": 1, "ax": {"attributes": {}, "window": 0}}]})",
                  "an element \"window\""},
        ErrorCase{"ShortMaxSize",
                  R"({"apps": [{"pid": 1, "ax": {"attributes": {}, "maxSize": [5]}}]})",
                  "\"maxSize\""},
        ErrorCase{"ClipboardTextNotString", R"({"clipboard": {"text": 5}})",
                  "\"clipboard\" \"text\" must be a string"},
        ErrorCase{"ClipboardUnknownKey", R"({"clipboard": {"html": "<b>"}})",
                  "\"clipboard\" has an unknown key \"html\""},
        // Unknown keys are refused wherever they are, with the object that holds them.
        ErrorCase{"AppKeyMisspelt", R"({"apps": [{"pid": 1}, {"pid": 2, "bundleID": "x"}]})",
                  "app 1 has an unknown key \"bundleID\""},
        ErrorCase{"AppKeyMisspeltInLaunch",
                  R"({"changes": [{"before": 1, "launch": {"pid": 2, "hiden": true}}]})",
                  "change 0 \"launch\" has an unknown key \"hiden\""},
        ErrorCase{"DisplayKeyMisspelt",
                  R"({"displays": [{"id": 1, "bounds": [0, 0, 9, 9], "pixelwidth": 18}]})",
                  "display 0 has an unknown key \"pixelwidth\""},
        ErrorCase{"DisplayKeyMisspeltInChange",
                  R"({"changes": [{"before": 1, "displays": [{"id": 1, "bounds": [0, 0, 9, 9],
                      "main": true, "Main": true}]}]})",
                  "change 0 \"displays\" display 0 has an unknown key \"Main\""},
        ErrorCase{"CaptureKeyMisspelt", R"({"capture": {"image": {"delayms": 5}}})",
                  "\"capture\": unknown key \"image\" member \"delayms\""},
        ErrorCase{"ChangedElementNeverDeclared",
                  R"({"changes": [{"before": 1, "element": {"id": "x", "gone": true}}]})",
                  "element \"x\" is referenced but never declared"}));

TEST(SceneLoader, MissingFileIsReported) {
  std::string error;
  EXPECT_FALSE(load_scene_file("/nonexistent/scene.json", &error));
  EXPECT_EQ(error, "cannot read /nonexistent/scene.json");
}

TEST(DefaultScene, ServesTheMainJob) {
  SimulatedMac mac(default_scene());
  EXPECT_EQ(mac.active_display_list(16), (std::vector<desktop::DisplayId>{1, 2}));
  EXPECT_EQ(mac.main_display_id(), 1u);
  EXPECT_EQ(mac.display_mode_pixel_width(1), 3024u);
  const desktop::ApplicationHandle front = mac.frontmost_application();
  ASSERT_TRUE(front);
  EXPECT_EQ(mac.localized_name(front), "Scribe");
  const auto window = mac.copy_attribute_value(mac.create_application(501), "AXFocusedWindow");
  ASSERT_TRUE(window.value && window.value->element());
  const auto children = mac.copy_attribute_value(*window.value->element(), "AXChildren");
  ASSERT_TRUE(children.value && children.value->array());
  EXPECT_GE(children.value->array()->size(), 5u);
}

}  // namespace
}  // namespace ombrix::sim
