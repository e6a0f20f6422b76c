// The native adapters running over the stand-in answer exactly as the simulated Mac does when
// asked directly, in the platform's own shapes in between, and release every reference.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapters/native_mac/cf_ref.h"
#include "adapters/native_mac/native_accessibility.h"
#include "adapters/native_mac/standin/native_over_standin.h"
#include "adapters/simulated_mac/scene_loader.h"
#include "desktop/attributes/attributes.h"
#include "desktop/capture/capture_screenshot.h"
#include "desktop/windows/display_list.h"
#include "ombrix/apple/accessibility.h"
#include "ombrix/apple/standin/cf_object.h"
#include "screenshot_capture.h"

namespace ombrix::standin {
namespace {

using desktop::AttributeRead;
using desktop::ElementHandle;
using desktop::PlatformValue;

constexpr std::string_view kScene = R"json({
  "displays": [{"id": 1, "bounds": [0, 0, 400, 300], "pixelWidth": 800, "main": true},
               {"id": 2, "bounds": [400, 0, 640, 480]}],
  "windows": [
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 1, "kCGWindowNumber": 7,
     "kCGWindowOwnerName": "Editor", "kCGWindowName": "Notes \ud83d\ude00",
     "kCGWindowBounds": {"X": 20, "Y": 20, "Width": 150.5, "Height": 100}},
    {"kCGWindowLayer": 25, "kCGWindowOwnerPID": 2, "kCGWindowNumber": 4000000000,
     "kCGWindowBounds": {"X": -5, "Y": 0, "Width": 1e300, "Height": 0.25}}],
  "apps": [
    {"pid": 1, "name": "Editor", "bundleId": "com.example.editor",
     "ax": {"attributes": {"AXRole": "AXApplication", "AXTitle": "Editor", "AXChildren": [
       {"id": "field", "attributes": {"AXRole": "AXTextField", "AXValue": "caf\u00e9",
                                      "AXEnabled": true, "AXPosition": {"point": [20, 40]},
                                      "AXSize": {"size": [100, 22]}, "AXHelp": null},
        "copyError": {"AXTitle": -25204}},
       {"id": "button", "attributes": {"AXRole": "AXButton", "AXDescription": ""}}]}}}],
  "frontmost": 1
})json";

const std::vector<std::string> kAttributes = {"AXRole", "AXTitle",    "AXValue",   "AXEnabled",
                                              "AXSize", "AXPosition", "AXMissing", "AXDescription"};

std::unique_ptr<sim::SimulatedPlatform> simulated(std::string_view scene_json) {
  std::string error;
  std::optional<sim::Scene> scene = sim::load_scene_text(scene_json, &error);
  if (!scene) ADD_FAILURE() << error;
  return std::make_unique<sim::SimulatedPlatform>(std::move(*scene));
}

// The agent's platform twice over one scene each: the simulated Mac answering directly, and the
// native adapters over the stand-in.
class NativeAdaptersTest : public ::testing::Test {
 protected:
  explicit NativeAdaptersTest(std::string_view scene = kScene)
      : direct_(simulated(scene)), native_(simulated(scene)) {}

  void TearDown() override {
    EXPECT_EQ(native_.unreleased(), "");
    EXPECT_EQ(direct_->mac().live_elements(), 0);
  }

  desktop::Accessibility& native_ax() { return native_.platform().accessibility; }
  desktop::Accessibility& direct_ax() { return direct_->mac(); }
  sim::SimulatedMac& native_mac() { return native_.simulated().mac(); }

  // The element's children (AXChildren), as the given accessibility port hands them out.
  static std::vector<ElementHandle> children(desktop::Accessibility& ax, const ElementHandle& of) {
    std::vector<ElementHandle> found;
    const std::optional<PlatformValue> list = desktop::copy_attribute(ax, of, "AXChildren");
    if (list) {
      for (const ElementHandle* element : desktop::element_list(*list)) found.push_back(*element);
    }
    return found;
  }

  std::unique_ptr<sim::SimulatedPlatform> direct_;
  NativeOverStandin native_;
};

// Reads compared by error and value, elements aside (their handles differ by design).
void expect_same_reads(const std::vector<AttributeRead>& direct,
                       const std::vector<AttributeRead>& native, const std::string& where) {
  ASSERT_EQ(direct.size(), native.size()) << where;
  for (std::size_t i = 0; i < direct.size(); ++i) {
    EXPECT_EQ(direct[i].error, native[i].error) << where << " " << kAttributes[i];
    EXPECT_EQ(direct[i].value, native[i].value) << where << " " << kAttributes[i];
  }
}

TEST_F(NativeAdaptersTest, BatchedReadsAnswerAsTheSimulatedMac) {
  const ElementHandle direct_root = direct_ax().create_application(1);
  const ElementHandle native_root = native_ax().create_application(1);
  // The stand-in's application roots do not implement batched reads: one by one instead.
  native_mac().reset_round_trips();
  expect_same_reads(direct_ax().copy_multiple_attribute_values(direct_root, kAttributes),
                    native_ax().copy_multiple_attribute_values(native_root, kAttributes), "root");
  EXPECT_EQ(native_mac().round_trips(), kAttributes.size());

  const std::vector<ElementHandle> direct_children = children(direct_ax(), direct_root);
  const std::vector<ElementHandle> native_children = children(native_ax(), native_root);
  ASSERT_EQ(direct_children.size(), 2u);
  ASSERT_EQ(native_children.size(), 2u);
  for (std::size_t i = 0; i < direct_children.size(); ++i) {
    // Children answer in one call, with AXError values and CFNull at failed positions.
    native_mac().reset_round_trips();
    expect_same_reads(direct_ax().copy_multiple_attribute_values(direct_children[i], kAttributes),
                      native_ax().copy_multiple_attribute_values(native_children[i], kAttributes),
                      "child " + std::to_string(i));
    EXPECT_EQ(native_mac().round_trips(), 1u);
    EXPECT_EQ(native_ax().get_pid(native_children[i]).pid, 1);
  }
}

TEST_F(NativeAdaptersTest, AFailedBatchFailsEveryPosition) {
  const ElementHandle root = native_ax().create_application(1);
  const std::vector<ElementHandle> fields = children(native_ax(), root);
  ASSERT_FALSE(fields.empty());
  native_mac().scene().accessibility = false;
  for (const AttributeRead& read :
       native_ax().copy_multiple_attribute_values(fields[0], kAttributes)) {
    EXPECT_EQ(read.error, desktop::kAxApiDisabled);
    EXPECT_FALSE(read.value);
  }
}

TEST_F(NativeAdaptersTest, BatchedPositionsDecodeAsTheApiAnswers) {
  const AXError cannot_complete = kAXErrorCannotComplete;
  const CGPoint point{3, 4};
  struct Case {
    const char* name;
    CFTypeRef value;
    AttributeRead expected;
  };
  const Case cases[] = {
      {"CFNull", CFRetain(kCFNull), {desktop::kAxNoValue, std::nullopt}},
      {"AXError value",
       AXValueCreate(kAXValueTypeAXError, &cannot_complete),
       {desktop::kAxCannotComplete, std::nullopt}},
      {"point",
       AXValueCreate(kAXValueTypeCGPoint, &point),
       {desktop::kAxSuccess, PlatformValue(desktop::Point{3, 4})}},
      {"boolean", CFRetain(kCFBooleanFalse), {desktop::kAxSuccess, PlatformValue(false)}},
  };
  for (const Case& c : cases) {
    const auto owned = mac::CfRef<CFTypeRef>::adopt(c.value);
    const AttributeRead read = mac::decode_batched_value(owned.get());
    EXPECT_EQ(read.error, c.expected.error) << c.name;
    EXPECT_EQ(read.value, c.expected.value) << c.name;
  }
}

TEST_F(NativeAdaptersTest, ValuesSetAndActionsReachTheSimulatedMac) {
  const ElementHandle native_root = native_ax().create_application(1);
  const std::vector<ElementHandle> native_children = children(native_ax(), native_root);
  const ElementHandle direct_root = direct_ax().create_application(1);
  const std::vector<ElementHandle> direct_children = children(direct_ax(), direct_root);
  const PlatformValue text(std::string("na\xC3\xAFve \xF0\x9F\x98\x80"));
  EXPECT_EQ(native_ax().set_attribute_value(native_children[0], "AXValue", text),
            direct_ax().set_attribute_value(direct_children[0], "AXValue", text));
  EXPECT_EQ(native_ax().perform_action(native_children[1], "AXPress"),
            direct_ax().perform_action(direct_children[1], "AXPress"));
  EXPECT_EQ(native_ax().copy_attribute_value(native_children[0], "AXValue").value, text);
  EXPECT_EQ(native_ax().set_messaging_timeout(native_root, 1.0f),
            direct_ax().set_messaging_timeout(direct_root, 1.0f));
}

TEST_F(NativeAdaptersTest, ElementAtPointAndItsProcess) {
  const ElementHandle system_wide = native_ax().create_system_wide();
  const desktop::ElementAtPosition hit = native_ax().copy_element_at_position(system_wide, 30, 30);
  ASSERT_EQ(hit.error, desktop::kAxSuccess);
  EXPECT_EQ(native_ax().get_pid(hit.element).pid, 1);
  EXPECT_EQ(native_ax().copy_element_at_position(system_wide, 399, 299).error, desktop::kAxNoValue);
}

TEST_F(NativeAdaptersTest, WindowServerAnswersAsTheSimulatedMac) {
  desktop::WindowServer& direct = direct_->mac();
  desktop::WindowServer& native = native_.platform().window_server;
  EXPECT_EQ(native.active_display_list(16), direct.active_display_list(16));
  EXPECT_EQ(native.main_display_id(), direct.main_display_id());
  for (desktop::DisplayId display : {1u, 2u, 99u}) {
    EXPECT_EQ(native.display_bounds(display), direct.display_bounds(display)) << display;
    // Display 2 has no mode.
    EXPECT_EQ(native.display_mode_pixel_width(display), direct.display_mode_pixel_width(display))
        << display;
  }
  const std::optional<PlatformValue> windows = native.copy_window_info(17, 0);
  ASSERT_TRUE(windows);
  EXPECT_EQ(*windows, *direct.copy_window_info(17, 0));
  for (const PlatformValue& window : *windows->array()) {
    const PlatformValue* bounds = window.dictionary()->find("kCGWindowBounds");
    EXPECT_EQ(native.rect_from_dictionary(*bounds), direct.rect_from_dictionary(*bounds));
  }
  EXPECT_EQ(native.rect_from_dictionary(PlatformValue(true)), std::nullopt);
  EXPECT_EQ(native.copy_session_dictionary(), direct.copy_session_dictionary());
  EXPECT_EQ(native.preflight_screen_capture_access(), direct.preflight_screen_capture_access());
}

TEST_F(NativeAdaptersTest, EventsArePostedAndReleased) {
  desktop::WindowServer& native = native_.platform().window_server;
  {
    const desktop::EventSourceHandle source = native.create_event_source(1);
    ASSERT_TRUE(source);
    const desktop::EventHandle event = native.create_keyboard_event(source, 0, true);
    native.set_unicode_string(event, u"\U0001F600a");
    native.set_flags(event, 1u << 17);
    native.post(0, event);
    native.post_to_pid(1, event);
    EXPECT_EQ(native_mac().live_events(), 1);
  }
  EXPECT_EQ(native_mac().live_events(), 0);
  EXPECT_EQ(native_mac().live_event_sources(), 0);
}

class NativeWithoutListsTest : public NativeAdaptersTest {
 protected:
  NativeWithoutListsTest()
      : NativeAdaptersTest(R"({"windows": null, "session": null,
                               "displays": [{"id": 3, "bounds": [0, 0, 10, 10], "main": true}]})") {
  }
};

TEST_F(NativeWithoutListsTest, NullListsAndAModelessDisplayAreNothing) {
  desktop::WindowServer& native = native_.platform().window_server;
  EXPECT_EQ(native.copy_window_info(17, 0), std::nullopt);
  EXPECT_EQ(native.copy_session_dictionary(), std::nullopt);
  EXPECT_EQ(native.display_mode_pixel_width(3), std::nullopt);
}

// A window element (number 7) with its close button, and a button that is no window.
class NativeWindowElementTest : public NativeAdaptersTest {
 protected:
  NativeWindowElementTest()
      : NativeAdaptersTest(R"json({
          "windows": [{"kCGWindowLayer": 0, "kCGWindowOwnerPID": 1, "kCGWindowNumber": 7,
                       "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 300, "Height": 200}}],
          "apps": [{"pid": 1, "ax": {"attributes": {"AXChildren": [
            {"id": "window", "window": 7, "maxSize": [500, 400],
             "attributes": {"AXRole": "AXWindow", "AXPosition": {"point": [0, 0]},
                            "AXSize": {"size": [300, 200]}}},
            {"id": "button", "attributes": {"AXRole": "AXButton"}}]}}}]})json") {}
};

TEST_F(NativeWindowElementTest, WindowNumbersAndPointAndSizeValuesCrossTheApi) {
  const ElementHandle native_root = native_ax().create_application(1);
  const std::vector<ElementHandle> native_children = children(native_ax(), native_root);
  const ElementHandle direct_root = direct_ax().create_application(1);
  const std::vector<ElementHandle> direct_children = children(direct_ax(), direct_root);
  ASSERT_EQ(native_children.size(), 2u);
  for (std::size_t i = 0; i < native_children.size(); ++i) {
    const desktop::ElementWindow native = native_ax().get_window(native_children[i]);
    const desktop::ElementWindow direct = direct_ax().get_window(direct_children[i]);
    EXPECT_EQ(native.error, direct.error) << i;
    EXPECT_EQ(native.window, direct.window) << i;
  }
  EXPECT_EQ(native_ax().get_window(native_children[0]).window, 7u);
  // Set as AXValue boxes and read back as the window took them.
  EXPECT_EQ(
      native_ax().set_attribute_value(native_children[0], "AXPosition", desktop::Point{40.5, -12}),
      desktop::kAxSuccess);
  EXPECT_EQ(native_ax().set_attribute_value(native_children[0], "AXSize", desktop::Size{900, 250}),
            desktop::kAxSuccess);
  EXPECT_EQ(native_ax().copy_attribute_value(native_children[0], "AXPosition").value,
            PlatformValue(desktop::Point{40.5, -12}));
  EXPECT_EQ(native_ax().copy_attribute_value(native_children[0], "AXSize").value,
            PlatformValue(desktop::Size{500, 250}));
}

TEST(NativeJpegTest, EncodingAnswersAsTheSimulatedEncoder) {
  const std::string scene = R"({"displays": [{"id": 1, "bounds": [0, 0, 40, 30], "main": true}]})";
  for (const char* failure : {"", "noBuffer", "noDestination", "finalize"}) {
    const std::string json = *failure ? scene.substr(0, scene.size() - 1) +
                                            R"(, "capture": {"jpegFailure": ")" + failure + "\"}}"
                                      : scene;
    auto direct = simulated(json);
    NativeOverStandin native(simulated(json));
    const AgentContext direct_context{direct->platform(), {}, {}, {}};
    const AgentContext native_context{native.platform(), {}, {}, {}};
    const desktop::DisplayInfo display = desktop::list_displays(direct->mac()).at(0);
    const Outcome expected = test::capture_screenshot(direct_context, display, {40, 30}, 0.7);
    const Outcome answered = test::capture_screenshot(native_context, display, {40, 30}, 0.7);
    EXPECT_EQ(answered, expected) << failure;
    EXPECT_EQ(native.unreleased(), "") << failure;
  }
}

TEST(NativeJpegTest, MarkingAnswersAsTheSimulatedCaptureAndReleasesEverything) {
  const std::string scene = R"({"displays": [{"id": 1, "bounds": [0, 0, 40, 30], "main": true}]})";
  auto direct = simulated(scene);
  NativeOverStandin native(simulated(scene));
  const AgentContext direct_context{direct->platform(), {}, {}, {}};
  const AgentContext native_context{native.platform(), {}, {}, {}};
  const desktop::DisplayInfo display = desktop::list_displays(direct->mac()).at(0);
  const desktop::ElementMark marks[] = {{7, {2, 2, 30, 20}}};
  const auto marked = [&](const AgentContext& context) -> Outcome {
    auto image = desktop::capture_image(context, display, {40, 30}, {});
    if (!image.ok()) return image.error();
    std::vector<std::uint64_t> unmarked;
    auto picture =
        desktop::mark_picture(context.platform.screen_capture, image.value(), marks, {}, unmarked);
    if (!picture.ok()) return picture.error();
    return desktop::encode_screenshot(context.platform.screen_capture, picture.value(), 0.7);
  };
  const Outcome expected = marked(direct_context);
  ASSERT_TRUE(std::holds_alternative<json::Value>(expected));
  EXPECT_EQ(marked(native_context), expected);
  EXPECT_EQ(native.unreleased(), "");
}

}  // namespace
}  // namespace ombrix::standin
