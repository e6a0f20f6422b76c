#include "sim/simulated_mac.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "json/reader.h"
#include "json/writer.h"
#include "sim/scene_loader.h"

namespace ombrix::sim {
namespace {

using macos::ElementHandle;
using macos::PlatformValue;

constexpr std::string_view kScene = R"json({
  "apps": [
    {"pid": 1, "name": "Editor", "bundleId": "com.example.editor",
     "ax": {"attributes": {"AXRole": "AXApplication", "AXChildren": [
       {"id": "field", "attributes": {"AXRole": "AXTextField", "AXValue": "old"},
        "setErrors": {"AXFocused": -25200}, "copyError": {"AXTitle": -25204},
        "actions": {"AXPress": 0, "AXCancel": -25206}},
       {"id": "button", "attributes": {"AXRole": "AXButton"}}]}}},
    {"pid": 2, "name": "Hidden", "hidden": true, "activates": false}
  ],
  "frontmost": 1,
  "bundles": {"/Applications/Editor.app": "com.example.editor", "/Applications/Bare.app": null},
  "openFails": ["https://fails.example/"]
})json";

Scene scene() {
  std::string error;
  std::optional<Scene> loaded = load_scene_text(kScene, &error);
  if (!loaded) ADD_FAILURE() << error;
  return std::move(*loaded);
}

ElementHandle child(SimulatedMac& mac, std::size_t index) {
  const auto children = mac.copy_attribute_value(mac.create_application(1), "AXChildren");
  return *children.value->array()->at(index).element();
}

TEST(SimulatedMacReferences, HandlesCountWhileHeld) {
  SimulatedMac mac(scene());
  {
    const ElementHandle app = mac.create_application(1);
    EXPECT_EQ(mac.live_elements(), 1);
    {
      const auto children = mac.copy_attribute_value(app, "AXChildren");
      EXPECT_EQ(mac.live_elements(), 3);  // the app and both children in the array
      const ElementHandle kept = *children.value->array()->at(0).element();
      EXPECT_EQ(mac.live_elements(), 4);
    }
    EXPECT_EQ(mac.live_elements(), 1);
    const std::vector<macos::ApplicationHandle> apps = mac.running_applications();
    EXPECT_EQ(mac.live_applications(), 2);
  }
  EXPECT_EQ(mac.live_elements(), 0);
  EXPECT_EQ(mac.live_applications(), 0);

  const macos::EventSourceHandle source = mac.create_event_source(1);
  macos::EventHandle event = mac.create_keyboard_event(source, 0, true);
  macos::EventHandle copy = event;
  event.reset();
  EXPECT_EQ(mac.live_events(), 1);
  copy.reset();
  EXPECT_EQ(mac.live_events(), 0);
  EXPECT_EQ(mac.live_event_sources(), 1);
}

TEST(SimulatedMacAccessibility, RoundTripsAndLatency) {
  Scene slow = scene();
  slow.ax_latency = std::chrono::milliseconds(5);
  SimulatedMac mac(std::move(slow));
  const ElementHandle app = mac.create_application(1);
  mac.reset_round_trips();
  const std::vector<std::string> names{"AXRole", "AXTitle", "AXChildren"};

  const auto start = std::chrono::steady_clock::now();
  const auto reads = mac.copy_multiple_attribute_values(app, names);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
  EXPECT_EQ(mac.round_trips(), 1u);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(*reads[0].value->string(), "AXApplication");
  EXPECT_EQ(reads[1].error, macos::kAxAttributeUnsupported);
  EXPECT_TRUE(reads[2].value->array());

  (void)mac.copy_attribute_value(app, "AXRole");
  (void)mac.perform_action(app, "AXPress");
  EXPECT_EQ(mac.round_trips(), 3u);
}

TEST(SimulatedMacAccessibility, SetsAndActionsBehaveLikeTheApp) {
  SimulatedMac mac(scene());
  const ElementHandle field = child(mac, 0);

  EXPECT_EQ(mac.set_attribute_value(field, "AXValue", PlatformValue("new")), macos::kAxSuccess);
  EXPECT_EQ(*mac.copy_attribute_value(field, "AXValue").value->string(), "new");
  EXPECT_EQ(mac.set_attribute_value(field, "AXFocused", PlatformValue(true)), -25200);
  EXPECT_EQ(mac.copy_attribute_value(field, "AXFocused").error, macos::kAxAttributeUnsupported);
  EXPECT_EQ(mac.copy_attribute_value(field, "AXTitle").error, -25204);

  EXPECT_EQ(mac.perform_action(field, "AXPress"), macos::kAxSuccess);
  EXPECT_EQ(mac.perform_action(field, "AXCancel"), -25206);
  EXPECT_EQ(mac.perform_action(child(mac, 1), "AXPress"), macos::kAxActionUnsupported);

  const auto records = mac.log().records();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(json::to_compact_string(*records[0].find("record")), R"("setValue")");
  EXPECT_EQ(json::to_compact_string(*records[0].find("value")), R"("new")");
  EXPECT_EQ(json::to_compact_string(*records[2].find("element")), R"("field")");
  EXPECT_EQ(json::to_compact_string(*records[2].find("action")), R"("AXPress")");
}

TEST(SimulatedMacAccessibility, WithoutPermissionEveryCallIsRefused) {
  Scene untrusted = scene();
  untrusted.accessibility = false;
  SimulatedMac mac(std::move(untrusted));
  const ElementHandle app = mac.create_application(1);
  EXPECT_FALSE(mac.is_process_trusted());
  EXPECT_EQ(mac.copy_attribute_value(app, "AXRole").error, macos::kAxApiDisabled);
  EXPECT_EQ(mac.perform_action(app, "AXPress"), macos::kAxApiDisabled);
  EXPECT_EQ(mac.set_attribute_value(app, "AXValue", PlatformValue("x")), macos::kAxApiDisabled);
  EXPECT_EQ(mac.copy_element_at_position(mac.create_system_wide(), 0, 0).error,
            macos::kAxApiDisabled);
  EXPECT_TRUE(mac.log().records().empty());
}

TEST(SimulatedMacWorkspace, ActivationUnhideAndOpening) {
  SimulatedMac mac(scene());
  const macos::ApplicationHandle hidden = mac.running_application_with_pid(2);
  EXPECT_TRUE(mac.unhide(hidden));
  EXPECT_FALSE(mac.is_hidden(hidden));
  EXPECT_FALSE(mac.activate(hidden, macos::kActivateAllWindows));
  EXPECT_EQ(mac.scene().frontmost, 1);

  mac.scene().find_app(2)->activates = true;
  EXPECT_TRUE(mac.activate(hidden, macos::kActivateAllWindows));
  EXPECT_EQ(mac.process_identifier(mac.frontmost_application()), 2);

  EXPECT_TRUE(mac.open_url({"https://ok.example/"}));
  EXPECT_FALSE(mac.open_url({"https://fails.example/"}));
  EXPECT_EQ(mac.url_for_application("com.example.editor"),
            macos::Url{"file:///Applications/Editor.app"});
  EXPECT_FALSE(mac.url_for_application("com.example.none"));
  EXPECT_EQ(mac.bundle_identifier_at_path("/Applications/Editor.app"), "com.example.editor");
  EXPECT_FALSE(mac.bundle_identifier_at_path("/Applications/Bare.app"));
  EXPECT_FALSE(mac.bundle_identifier_at_path("/Applications/Other.app"));

  using Listing = std::optional<std::vector<std::string>>;
  EXPECT_EQ(mac.contents_of_directory("/Applications"), (Listing{{"Bare.app", "Editor.app"}}));
  EXPECT_EQ(mac.contents_of_directory("/Applic"), std::nullopt);
  EXPECT_EQ(mac.contents_of_directory("/Users"), std::nullopt);
}

struct UrlCase {
  std::string text;
  bool is_url;
  std::string last_component;
};

TEST(SimulatedMacWorkspace, UrlsParseLikeFoundation) {
  SimulatedMac mac(Scene{});
  const UrlCase cases[] = {
      {"https://example.com/a/b?q=1#f", true, "b"},
      {"HTTP://EXAMPLE.COM", true, ""},
      {"file:///Applications/Notes%20Pro.app/", true, "Notes Pro.app"},
      {"https://example.com/a b", false, ""},
      {"https://example.com/%zz", false, ""},
      {"https://exa<mple.com/", false, ""},
      {"https://example.com/#a#b", false, ""},
  };
  for (const UrlCase& c : cases) {
    const std::optional<macos::Url> url = mac.url_with_string(c.text);
    EXPECT_EQ(url.has_value(), c.is_url) << c.text;
    if (url) {
      EXPECT_EQ(mac.last_path_component(*url), c.last_component) << c.text;
    }
  }
  EXPECT_EQ(mac.file_url_with_path("/Applications/Notes Pro.app"),
            macos::Url{"file:///Applications/Notes%20Pro.app"});
}

TEST(SimulatedMacWindowServer, PostedEventsAreLoggedAndMoveThePointer) {
  const auto path =
      std::filesystem::temp_directory_path() / ("ombrix-events-" + std::to_string(::getpid()));
  std::filesystem::remove(path);
  SimulatedMac mac(scene());
  ASSERT_TRUE(mac.log().open(path.string()));
  const macos::EventSourceHandle source = mac.create_event_source(1);

  const macos::EventHandle move = mac.create_mouse_event(source, 5, {10, 20}, 0);
  mac.post(macos::kHidEventTap, move);
  EXPECT_EQ(mac.scene().pointer, (macos::Point{10, 20}));

  const macos::EventHandle click = mac.create_mouse_event(source, 1, {30, 40}, 0);
  mac.set_integer_field(click, 1, 2);
  mac.set_integer_field(click, 91, 77);
  mac.post_to_pid(42, click);
  EXPECT_EQ(mac.scene().pointer, (macos::Point{10, 20}));

  const macos::EventHandle key = mac.create_keyboard_event(source, 0, true);
  mac.set_flags(key, 0x100000);
  mac.set_unicode_string(key, u"h\xD83D");  // a pair cut after its first half
  mac.post(macos::kHidEventTap, key);

  const macos::EventHandle scroll = mac.create_scroll_wheel_event(source, 1, 2, 3, -1, 9);
  mac.set_location(scroll, {5, 6});
  mac.post(macos::kHidEventTap, scroll);

  // Typed text may be secret: only the owner may read the log.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::ifstream file(path);
  std::vector<json::Object> lines;
  for (std::string line; std::getline(file, line);) {
    auto value = json::parse(line);
    ASSERT_TRUE(value && value->is_object()) << line;
    value->as_object().erase("time");
    lines.push_back(value->as_object());
  }
  std::filesystem::remove(path);
  ASSERT_EQ(lines.size(), 4u);
  auto text = [](const json::Object& record) { return json::to_compact_string(record); };
  EXPECT_EQ(text(lines[1]),
            R"({"button":0,"clickState":2,"field91":77,"field92":0,"flags":0,"keyCode":0,)"
            R"("keyDown":false,"pid":42,"record":"event","type":1,"unicode":"","unicodeUnits":0,)"
            R"("unit":0,"wheel1":0,"wheel2":0,"wheel3":0,"x":30.0,"y":40.0})");
  EXPECT_EQ(lines[2].find("unicode")->as_string(), "h\xEF\xBF\xBD");
  EXPECT_EQ(lines[2].find("flags")->as_unsigned(), 0x100000u);
  EXPECT_EQ(lines[2].find("tap")->as_unsigned(), 0u);
  EXPECT_EQ(lines[3].find("wheel1")->to_double(), 3);
  EXPECT_EQ(lines[3].find("wheel2")->to_double(), -1);
  EXPECT_EQ(lines[3].find("wheel3")->to_double(), 0);  // only two wheels asked for
  EXPECT_EQ(lines[3].find("x")->to_double(), 5);
}

}  // namespace
}  // namespace ombrix::sim
