#include "adapters/simulated_mac/simulated_mac.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "adapters/simulated_mac/scene_loader.h"
#include "json/reader.h"
#include "json/writer.h"

namespace ombrix::sim {
namespace {

using desktop::ElementHandle;
using desktop::PlatformValue;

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
    const std::vector<desktop::ApplicationHandle> apps = mac.running_applications();
    EXPECT_EQ(mac.live_applications(), 2);
  }
  EXPECT_EQ(mac.live_elements(), 0);
  EXPECT_EQ(mac.live_applications(), 0);

  const desktop::EventSourceHandle source = mac.create_event_source(1);
  desktop::EventHandle event = mac.create_keyboard_event(source, 0, true);
  desktop::EventHandle copy = event;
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
  EXPECT_EQ(reads[1].error, desktop::kAxAttributeUnsupported);
  EXPECT_TRUE(reads[2].value->array());

  (void)mac.copy_attribute_value(app, "AXRole");
  (void)mac.perform_action(app, "AXPress");
  EXPECT_EQ(mac.round_trips(), 3u);
}

// Every request for a watched attribute is logged, alone or in a batch, answered or not: tests
// see through it what the agent asks for.
TEST(SimulatedMacAccessibility, RequestsForWatchedAttributesAreLogged) {
  SimulatedMac mac(scene());
  mac.log().keep_records();
  mac.scene().find_element("field")->watched.insert("AXTitle");  // whose read fails
  const ElementHandle field = child(mac, 0);
  const ElementHandle button = child(mac, 1);
  const std::vector<std::string> names{"AXRole", "AXTitle"};
  (void)mac.copy_multiple_attribute_values(field, names);
  (void)mac.copy_multiple_attribute_values(button, names);
  (void)mac.copy_attribute_value(field, "AXRole");
  (void)mac.copy_attribute_value(field, "AXTitle");

  std::vector<std::string> requests;
  for (const json::Object& record : mac.log().records()) {
    if (record.find("record")->as_string() != "read") continue;
    requests.push_back(record.find("element")->as_string() + " " +
                       record.find("attribute")->as_string());
  }
  EXPECT_EQ(requests, (std::vector<std::string>{"field AXTitle", "field AXTitle"}));
}

// Each call waits on the simulated clock for as long as the application takes, or for the
// timeout in force when it takes longer: the element object's own, else the process default set on
// the system-wide element, else 6 s. Zero gives the next level back.
TEST(SimulatedMacAccessibility, TimeoutsAsOnAMac) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  SimulatedMac mac(scene());
  mac.log().keep_records();
  ManualClock clock;
  mac.use_clock(clock);
  const ElementHandle app = mac.create_application(1);
  const ElementHandle field = child(mac, 0);
  const ElementHandle system_wide = mac.create_system_wide();
  SimApp& editor = *mac.scene().find_app(1);
  editor.answer_time.never = true;

  // How long one read of `element` takes, and how it ends.
  const auto timed_read = [&](const ElementHandle& element) {
    const auto start = clock.now();
    const desktop::AxError error = mac.copy_attribute_value(element, "AXRole").error;
    return std::pair(std::chrono::duration_cast<milliseconds>(clock.now() - start), error);
  };
  const auto timed_out = [](std::chrono::milliseconds after) {
    return std::pair(after, desktop::kAxCannotComplete);
  };

  EXPECT_EQ(timed_read(field), timed_out(seconds(6)));
  EXPECT_EQ(mac.set_messaging_timeout(system_wide, 2.0F), desktop::kAxSuccess);
  EXPECT_EQ(mac.set_messaging_timeout(app, 1.0F), desktop::kAxSuccess);
  EXPECT_EQ(timed_read(app), timed_out(seconds(1)));
  EXPECT_EQ(timed_read(field), timed_out(seconds(2)));  // the app's timeout is not the field's
  // Nor that of another object of the same application element, as the guard makes afresh.
  EXPECT_EQ(timed_read(mac.create_application(1)), timed_out(seconds(2)));
  EXPECT_EQ(mac.copy_multiple_attribute_values(field, std::vector<std::string>{"AXRole", "AXTitle"})
                .at(1)
                .error,
            desktop::kAxCannotComplete);
  EXPECT_EQ(mac.set_messaging_timeout(system_wide, 0.0F), desktop::kAxSuccess);
  EXPECT_EQ(timed_read(field), timed_out(seconds(6)));
  EXPECT_EQ(mac.set_messaging_timeout(app, 0.0F), desktop::kAxSuccess);
  EXPECT_EQ(timed_read(app), timed_out(seconds(6)));
  EXPECT_EQ(mac.set_messaging_timeout(app, -1.0F), desktop::kAxIllegalArgument);

  // A slow application answers once its time has passed, if that is within the timeout.
  editor.answer_time = {milliseconds(1500), false};
  EXPECT_EQ(timed_read(field), std::pair(milliseconds(1500), desktop::kAxSuccess));
  mac.set_messaging_timeout(field, 1.0F);
  EXPECT_EQ(timed_read(field), timed_out(seconds(1)));
  EXPECT_EQ(mac.perform_action(field, "AXPress"), desktop::kAxCannotComplete);
  EXPECT_EQ(mac.set_attribute_value(field, "AXValue", PlatformValue("x")),
            desktop::kAxCannotComplete);
  EXPECT_EQ(*mac.scene().find_element("field")->attributes.find("AXValue"), PlatformValue("old"));

  // An action is carried out and then answered when the application gets to it, however late.
  SimElement& button = *mac.scene().find_element("field");
  editor.answer_time = {};
  button.actions["AXShowMenu"] = SimAction{desktop::kAxSuccess, true, {seconds(3), false}};
  EXPECT_EQ(mac.perform_action(field, "AXShowMenu"), desktop::kAxCannotComplete);
  EXPECT_EQ(mac.log().records().back().find("performed")->as_bool(), true);
  mac.set_messaging_timeout(field, 4.0F);
  const auto before = clock.now();
  EXPECT_EQ(mac.perform_action(field, "AXShowMenu"), desktop::kAxSuccess);
  EXPECT_EQ(clock.now() - before, seconds(3));

  // A quit application's elements, and an element that has gone, are invalid at once.
  editor.terminated = true;
  EXPECT_EQ(timed_read(field), std::pair(milliseconds(0), desktop::kAxInvalidElement));
  EXPECT_EQ(mac.perform_action(app, "AXPress"), desktop::kAxInvalidElement);
  editor.terminated = false;
  mac.scene().find_element("field")->gone = true;
  EXPECT_EQ(timed_read(field), std::pair(milliseconds(0), desktop::kAxInvalidElement));
}

// Changes wait for their request; those due together are made in the order listed.
TEST(SimulatedMacChanges, AreMadeJustBeforeTheirRequest) {
  std::string error;
  std::optional<Scene> loaded = load_scene_text(R"json({
    "displays": [{"id": 1, "bounds": [0, 0, 100, 100], "main": true}],
    "windows": [{"kCGWindowOwnerPID": 1, "kCGWindowNumber": 10, "kCGWindowName": "Doc"},
                {"kCGWindowOwnerPID": 2, "kCGWindowNumber": 20, "kCGWindowName": "Mail"}],
    "apps": [{"pid": 1, "name": "Editor"}, {"pid": 2, "name": "Mail"}],
    "frontmost": 1,
    "changes": [
      {"before": 3, "quit": 1},
      {"before": 2, "hide": 2},
      {"before": 2, "launch": {"pid": 3, "name": "Notes"}},
      {"before": 2, "front": 3},
      {"before": 3, "displays": [{"id": 4, "bounds": [0, 0, 50, 50], "main": true}]},
      {"before": 3, "permissions": {"screenRecording": false}}
    ]})json",
                                                &error);
  ASSERT_TRUE(loaded) << error;
  SimulatedMac mac(std::move(*loaded));
  const auto window_owners = [&] {
    std::vector<std::int64_t> owners;
    const std::optional<PlatformValue> list = mac.copy_window_info(0, 0);
    for (const PlatformValue& window : *list->array())
      owners.push_back(*window.dictionary()->find("kCGWindowOwnerPID")->number()->to_int64());
    return owners;
  };
  const auto front = [&] { return mac.localized_name(mac.frontmost_application()); };

  mac.begin_request();
  EXPECT_EQ(front(), "Editor");
  EXPECT_EQ(window_owners(), (std::vector<std::int64_t>{1, 2}));

  mac.begin_request();
  EXPECT_EQ(front(), "Notes");
  EXPECT_TRUE(mac.is_hidden(mac.running_application_with_pid(2)));
  EXPECT_EQ(window_owners(), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(mac.running_applications().size(), 3u);

  mac.begin_request();
  EXPECT_FALSE(mac.running_application_with_pid(1));
  EXPECT_EQ(window_owners(), (std::vector<std::int64_t>{}));
  EXPECT_EQ(mac.main_display_id(), 4u);
  EXPECT_FALSE(mac.preflight_screen_capture_access());
  EXPECT_TRUE(mac.is_process_trusted());
}

// Without screen recording only the agent's own windows keep their names.
TEST(SimulatedMacWindowServer, WindowNamesNeedScreenRecording) {
  Scene scene;
  desktop::PlatformArray windows;
  for (const std::int64_t pid : {std::int64_t{::getpid()}, std::int64_t{1}}) {
    desktop::PlatformDictionary window;
    window.set("kCGWindowOwnerPID", desktop::Number(pid));
    window.set("kCGWindowName", "Title");
    windows.emplace_back(std::move(window));
  }
  scene.windows = PlatformValue(std::move(windows));
  SimulatedMac mac(std::move(scene));
  const auto named = [&] {
    std::vector<bool> out;
    const std::optional<PlatformValue> list = mac.copy_window_info(0, 0);
    for (const PlatformValue& window : *list->array())
      out.push_back(window.dictionary()->find("kCGWindowName") != nullptr);
    return out;
  };
  EXPECT_EQ(named(), (std::vector<bool>{true, true}));
  mac.scene().screen_recording = false;
  EXPECT_EQ(named(), (std::vector<bool>{true, false}));
}

TEST(SimulatedMacAccessibility, SetsAndActionsBehaveLikeTheApp) {
  SimulatedMac mac(scene());
  mac.log().keep_records();
  const ElementHandle field = child(mac, 0);

  EXPECT_EQ(mac.set_attribute_value(field, "AXValue", PlatformValue("new")), desktop::kAxSuccess);
  EXPECT_EQ(*mac.copy_attribute_value(field, "AXValue").value->string(), "new");
  EXPECT_EQ(mac.set_attribute_value(field, "AXFocused", PlatformValue(true)), -25200);
  EXPECT_EQ(mac.copy_attribute_value(field, "AXFocused").error, desktop::kAxAttributeUnsupported);
  EXPECT_EQ(mac.copy_attribute_value(field, "AXTitle").error, -25204);

  EXPECT_EQ(mac.perform_action(field, "AXPress"), desktop::kAxSuccess);
  EXPECT_EQ(mac.perform_action(field, "AXCancel"), -25206);
  EXPECT_EQ(mac.perform_action(child(mac, 1), "AXPress"), desktop::kAxActionUnsupported);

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
  mac.log().keep_records();
  const ElementHandle app = mac.create_application(1);
  EXPECT_FALSE(mac.is_process_trusted());
  EXPECT_EQ(mac.copy_attribute_value(app, "AXRole").error, desktop::kAxApiDisabled);
  EXPECT_EQ(mac.perform_action(app, "AXPress"), desktop::kAxApiDisabled);
  EXPECT_EQ(mac.set_attribute_value(app, "AXValue", PlatformValue("x")), desktop::kAxApiDisabled);
  EXPECT_EQ(mac.copy_element_at_position(mac.create_system_wide(), 0, 0).error,
            desktop::kAxApiDisabled);
  EXPECT_TRUE(mac.log().records().empty());
}

TEST(SimulatedMacWorkspace, ActivationUnhideAndOpening) {
  SimulatedMac mac(scene());
  const desktop::ApplicationHandle hidden = mac.running_application_with_pid(2);
  EXPECT_TRUE(mac.unhide(hidden));
  EXPECT_FALSE(mac.is_hidden(hidden));
  EXPECT_FALSE(mac.activate(hidden, desktop::kActivateAllWindows));
  EXPECT_EQ(mac.scene().frontmost, 1);

  // Activation is a request, honoured only while no other application is active; AXFrontmost
  // brings an application forward at any time.
  mac.scene().find_app(2)->activates = true;
  EXPECT_TRUE(mac.activate(hidden, desktop::kActivateAllWindows));
  EXPECT_EQ(mac.scene().frontmost, 1);
  EXPECT_EQ(mac.set_attribute_value(mac.create_application(2), "AXFrontmost", PlatformValue(true)),
            desktop::kAxSuccess);
  EXPECT_EQ(mac.process_identifier(mac.frontmost_application()), 2);
  mac.scene().frontmost.reset();
  EXPECT_TRUE(mac.activate(mac.running_application_with_pid(1), desktop::kActivateAllWindows));
  EXPECT_EQ(mac.scene().frontmost, 1);

  EXPECT_TRUE(mac.open_url({"https://ok.example/"}));
  EXPECT_FALSE(mac.open_url({"https://fails.example/"}));
  EXPECT_EQ(mac.url_for_application("com.example.editor"),
            desktop::Url{"file:///Applications/Editor.app"});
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
    const std::optional<desktop::Url> url = mac.url_with_string(c.text);
    EXPECT_EQ(url.has_value(), c.is_url) << c.text;
    if (url) {
      EXPECT_EQ(mac.last_path_component(*url), c.last_component) << c.text;
    }
  }
  EXPECT_EQ(mac.file_url_with_path("/Applications/Notes Pro.app"),
            desktop::Url{"file:///Applications/Notes%20Pro.app"});
}

TEST(SimulatedMacWindowServer, PostedEventsAreLoggedAndMoveThePointer) {
  const auto path =
      std::filesystem::temp_directory_path() / ("ombrix-events-" + std::to_string(::getpid()));
  std::filesystem::remove(path);
  SimulatedMac mac(scene());
  ASSERT_TRUE(mac.log().open(path.string()));
  const desktop::EventSourceHandle source = mac.create_event_source(1);

  const desktop::EventHandle move = mac.create_mouse_event(source, 5, {10, 20}, 0);
  mac.post(desktop::kHidEventTap, move);
  EXPECT_EQ(mac.scene().pointer, (desktop::Point{10, 20}));

  const desktop::EventHandle click = mac.create_mouse_event(source, 1, {30, 40}, 0);
  mac.set_integer_field(click, 1, 2);
  mac.set_integer_field(click, 91, 77);
  mac.post_to_pid(42, click);
  EXPECT_EQ(mac.scene().pointer, (desktop::Point{10, 20}));

  const desktop::EventHandle key = mac.create_keyboard_event(source, 0, true);
  mac.set_flags(key, 0x100000);
  mac.set_unicode_string(key, u"h\xD83D");  // a pair cut after its first half
  mac.post(desktop::kHidEventTap, key);

  const desktop::EventHandle scroll = mac.create_scroll_wheel_event(source, 1, 2, 3, -1, 9);
  mac.set_location(scroll, {5, 6});
  mac.post(desktop::kHidEventTap, scroll);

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
  // The command key went to the frontmost application as its shortcut for the attached text.
  auto text = [](const json::Object& record) { return json::to_compact_string(record); };
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(text(lines[3]), R"({"pid":1,"record":"shortcut","typed":"h)"
                            "\xEF\xBF\xBD"
                            R"("})");
  lines.erase(lines.begin() + 3);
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
  // Written to the file only: nothing piles up in memory unless a test asks to keep records.
  EXPECT_TRUE(mac.log().records().empty());
}

// The HID system's idle time on the simulated Mac's clock: the scene's idle time at the first
// look, the agent's events at the HID tap count as input (events sent to one process do not),
// and a person's input due after an event is seen at the next look.
TEST(SimulatedMacWindowServer, IdleTimeOnItsClock) {
  using std::chrono::seconds;
  Scene idle = scene();
  idle.person_idle_seconds = 30;
  SimulatedMac mac(std::move(idle));
  ManualClock clock;
  mac.use_clock(clock);
  const auto idle_seconds = [&] {
    return mac.seconds_since_last_event(desktop::kEventSourceStateHidSystem,
                                        desktop::kAnyInputEventType);
  };
  EXPECT_EQ(idle_seconds(), 30.0);
  clock.sleep_for(seconds(3));
  EXPECT_EQ(idle_seconds(), 33.0);
  const desktop::EventSourceHandle source = mac.create_event_source(1);
  mac.post_to_pid(1, mac.create_mouse_event(source, desktop::kMouseMoved, {10, 20}, 0));
  EXPECT_EQ(idle_seconds(), 33.0);
  mac.post(desktop::kHidEventTap, mac.create_mouse_event(source, desktop::kMouseMoved, {1, 2}, 0));
  clock.sleep_for(seconds(2));
  EXPECT_EQ(idle_seconds(), 2.0);
  mac.scene().person_input_pending = true;
  clock.sleep_for(seconds(1));
  EXPECT_EQ(idle_seconds(), 0.0);
  clock.sleep_for(seconds(4));
  EXPECT_EQ(idle_seconds(), 4.0);
}

}  // namespace
}  // namespace ombrix::sim
