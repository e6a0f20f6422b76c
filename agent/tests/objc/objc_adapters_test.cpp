// The Objective-C adapters (workspace and screen capture) running over the
// Objective-C stand-in, which the simulated Mac answers: they must give the
// agent exactly what the simulated ports give it, release every object they
// were handed or made, and cope with completion blocks run on another thread,
// late or never. The test threads have no autorelease pool of their own, as
// the agent's request thread has none: the adapters bring theirs.

#include <gtest/gtest.h>

#include <thread>

#include "adapters/native_mac/native_screen_capture.h"
#include "adapters/native_mac/native_workspace.h"
#include "adapters/native_mac/objc_standin/objc_live_objects.h"
#include "adapters/native_mac/standin/simulated_mac_binding.h"
#include "adapters/simulated_mac/default_scene.h"
#include "desktop/capture/capture_screenshot.h"
#include "desktop/safeguards/password_managers.h"
#include "desktop/windows/display_list.h"
#include "dispatch.h"
#include "json/reader.h"
#include "json/writer.h"
#include "json_text.h"
#include "ombrix/apple/core_foundation.h"
#include "ombrix/apple/standin/cf_object.h"
#include "protocol/decode_command.h"
#include "screenshot_capture.h"
#include "simulated_agent.h"

namespace ombrix::mac {
namespace {

using namespace std::chrono_literals;

// One simulated Mac answering twice: directly through its own ports, and
// through the Objective-C adapters over the stand-in bound to it.
class OverStandin {
 public:
  explicit OverStandin(std::string_view scene) : agent_(scene) {
    standin::bind(agent_.mac(), agent_.capture());
    native_ = std::make_unique<AgentContext>(AgentContext{
        desktop::Platform{agent_.mac(), agent_.mac(), workspace_, capture_}, {}, {}, {}});
  }
  ~OverStandin() { standin::unbind(); }

  AgentContext& simulated() { return agent_.context(); }
  AgentContext& native() { return *native_; }
  sim::SimulatedMac& mac() { return agent_.mac(); }
  sim::SimulatedScreenCapture& capture() { return agent_.capture(); }
  NativeWorkspace& workspace() { return workspace_; }
  NativeScreenCapture& native_capture() { return capture_; }

  // Everything still referenced, named; empty when all was released. The
  // framework's thread may still be finishing a block that handed its value
  // over, so this waits a little for the counts to settle.
  std::string unreleased() {
    std::string report = references();
    for (int wait = 0; wait < 100 && !report.empty(); ++wait) {
      std::this_thread::sleep_for(10ms);
      report = references();
    }
    return report;
  }

 private:
  std::string references() {
    std::string report;
    const auto add = [&report](const char* what, long count) {
      if (count != 0) report += std::to_string(count) + " " + what + " ";
    };
    add("Objective-C objects", ombrix_objc_live_objects());
    add("CF objects", ombrix_cf_live_objects());
    add("applications", agent_.mac().live_applications());
    add("capture objects", agent_.capture().live_objects());
    return report;
  }

  test::SimulatedAgent agent_;
  NativeWorkspace workspace_;
  NativeScreenCapture capture_;
  std::unique_ptr<AgentContext> native_;
};

Outcome run(AgentContext& context, std::string_view request) {
  auto parsed = json::parse(request);
  EXPECT_TRUE(parsed && parsed->is_object()) << request;
  auto decoded = decode_command(std::move(parsed->as_object()));
  EXPECT_TRUE(std::holds_alternative<Command>(decoded)) << request;
  return dispatch(context, std::move(std::get<Command>(decoded)));
}

using test::text;

TEST(ObjcWorkspaceTest, ApplicationCommandsAnswerAsOnTheSimulatedMac) {
  const char* requests[] = {
      R"({"cmd":"apps"})",
      R"({"cmd":"configure","passwordManagers":["com.ombrix.sim.vault"]})",
      R"({"cmd":"apps"})",
      R"({"cmd":"open","name":"scribe"})",
      R"({"cmd":"open","name":"Scribe.app"})",
      R"({"cmd":"open","name":"Nothing"})",
      R"({"cmd":"open","bundleId":"com.ombrix.sim.navigator"})",
      R"({"cmd":"open","bundleId":"com.ombrix.sim.vault"})",
      R"({"cmd":"open","bundleId":"com.example.missing"})",
      R"({"cmd":"open","url":"HTTPS://example.com/a b"})",
      R"({"cmd":"open","url":"mailto:someone@example.com"})",
      R"({"cmd":"activate","name":"archive"})",
      R"({"cmd":"activate","name":"Vault"})",
      R"({"cmd":"activate","bundleId":"com.example.missing"})",
      R"({"cmd":"apps"})",
  };
  // Two simulated Macs in the same state: one driven directly, one through the adapters.
  test::SimulatedAgent direct(sim::default_scene_json());
  OverStandin over(sim::default_scene_json());
  for (const char* request : requests) {
    const Outcome expected = run(direct.context(), request);
    const Outcome got = run(over.native(), request);
    EXPECT_EQ(text(got), text(expected)) << request;
  }
  EXPECT_EQ(over.unreleased(), "");
}

TEST(ObjcWorkspaceTest, EveryMessageGivesWhatTheSimulatedPortGives) {
  OverStandin over(sim::default_scene_json());
  NativeWorkspace& native = over.workspace();
  sim::SimulatedMac& mac = over.mac();
  {
    const auto apps = native.running_applications();
    const auto expected = mac.running_applications();
    ASSERT_EQ(apps.size(), expected.size());
    for (std::size_t i = 0; i < apps.size(); ++i) {
      EXPECT_EQ(native.process_identifier(apps[i]), mac.process_identifier(expected[i]));
      EXPECT_EQ(native.localized_name(apps[i]), mac.localized_name(expected[i]));
      EXPECT_EQ(native.bundle_identifier(apps[i]), mac.bundle_identifier(expected[i]));
      EXPECT_EQ(native.is_hidden(apps[i]), mac.is_hidden(expected[i]));
      EXPECT_EQ(native.activation_policy(apps[i]), mac.activation_policy(expected[i]));
      EXPECT_EQ(native.is_terminated(apps[i]), mac.is_terminated(expected[i]));
    }
    const auto front = native.frontmost_application();
    ASSERT_TRUE(front);
    EXPECT_EQ(native.process_identifier(front),
              mac.process_identifier(mac.frontmost_application()));
    EXPECT_FALSE(native.running_application_with_pid(999'999));
  }
  for (const std::string_view text : {"https://example.com/x?y=1", "", "not a link"}) {
    EXPECT_EQ(native.url_with_string(text), mac.url_with_string(text)) << text;
  }
  EXPECT_EQ(native.url_with_string("\xff"), std::nullopt) << "no NSString, no URL";
  const desktop::Url file = native.file_url_with_path("/Applications/Scribe.app");
  EXPECT_EQ(file, mac.file_url_with_path("/Applications/Scribe.app"));
  EXPECT_EQ(native.last_path_component(file), mac.last_path_component(file));
  for (const std::string_view id : {"com.ombrix.sim.scribe", "com.example.missing"}) {
    EXPECT_EQ(native.url_for_application(id), mac.url_for_application(id)) << id;
  }
  for (const std::string_view path : {"/Applications/Scribe.app", "/Applications/None.app"}) {
    EXPECT_EQ(native.bundle_identifier_at_path(path), mac.bundle_identifier_at_path(path)) << path;
  }
  for (const std::string_view folder : {"/Applications", "/nowhere"}) {
    EXPECT_EQ(native.contents_of_directory(folder), mac.contents_of_directory(folder)) << folder;
  }
  EXPECT_EQ(over.unreleased(), "");
}

TEST(ObjcWorkspaceTest, PasteboardMessagesGiveWhatTheSimulatedPortGives) {
  OverStandin over(
      R"({"clipboard": {"text": "caf\u00e9", "types": ["org.nspasteboard.ConcealedType"]}})");
  NativeWorkspace& native = over.workspace();
  sim::SimulatedMac& mac = over.mac();
  EXPECT_EQ(native.pasteboard_types(), mac.pasteboard_types());
  EXPECT_EQ(native.pasteboard_types(),
            (std::vector<std::string>{"public.utf8-plain-text", "org.nspasteboard.ConcealedType"}));
  EXPECT_EQ(native.pasteboard_string(), "caf\u00e9");
  native.clear_pasteboard();
  EXPECT_EQ(native.pasteboard_types(), std::vector<std::string>{});
  EXPECT_EQ(native.pasteboard_string(), std::nullopt);
  EXPECT_TRUE(native.set_pasteboard_string("\xF0\x9F\x98\x80 x"));
  EXPECT_EQ(mac.pasteboard_string(), "\xF0\x9F\x98\x80 x");
  EXPECT_FALSE(native.set_pasteboard_string("\xff")) << "no NSString, nothing written";
  EXPECT_EQ(over.unreleased(), "");
}

// A scene whose screenshots show app 10's window; app 30 is the password manager.
std::string capture_scene(const std::string& capture = "{}") {
  return R"({
    "displays": [{"id": 1, "bounds": [0, 0, 400, 300], "pixelWidth": 800, "main": true}],
    "windows": [
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 1,
       "kCGWindowBounds": {"X": 20, "Y": 20, "Width": 150, "Height": 100}},
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 2,
       "kCGWindowBounds": {"X": 200, "Y": 150, "Width": 150, "Height": 100}}],
    "apps": [{"pid": 10, "name": "A", "bundleId": "com.a"},
             {"pid": 30, "name": "Vault", "bundleId": "com.pm"},
             {"pid": 40, "name": "No id"}],
    "capture": )" +
         capture + "}";
}

TEST(ObjcCaptureTest, ScreenshotsAreTheSimulatedCapturesOwn) {
  OverStandin over(capture_scene());
  for (AgentContext* context : {&over.simulated(), &over.native()}) {
    desktop::configure(*context, {"com.pm", ""});
  }
  const desktop::DisplayInfo display = desktop::list_displays(over.mac()).at(0);
  for (const auto& [width, height] : {std::pair<std::uint64_t, std::uint64_t>{200, 150}, {7, 5}}) {
    const Outcome expected =
        test::capture_screenshot(over.simulated(), display, {width, height}, 0.8);
    const Outcome got = test::capture_screenshot(over.native(), display, {width, height}, 0.8);
    ASSERT_TRUE(std::holds_alternative<json::Value>(got)) << text(got);
    EXPECT_EQ(text(got), text(expected)) << width << "x" << height;
  }
  EXPECT_EQ(over.unreleased(), "");
}

TEST(ObjcCaptureTest, FailuresAnswerAsOnTheSimulatedMacAndReleaseEverything) {
  const char* scripts[] = {
      R"({"content": {"never": true}})",
      R"({"content": {"delayMs": 300}})",
      R"({"content": {"error": "The stream failed", "errorCode": -3802}})",
      R"({"content": {"error": "Declined", "errorCode": -3801}})",
      R"({"content": {"error": "Partial", "object": true}})",
      R"({"content": {"object": false}})",
      R"({"unshareableDisplays": [1]})",
      R"({"image": {"never": true}})",
      R"({"image": {"delayMs": 300}})",
      R"({"image": {"error": "Stream stopped"}})",
      R"({"image": {"error": "Declined", "errorCode": -3801}})",
      R"({"image": {"object": false}})",
      R"({"jpegFailure": "noBuffer"})",
      R"({"jpegFailure": "noDestination"})",
      R"({"jpegFailure": "finalize"})",
  };
  for (const char* script : scripts) {
    OverStandin over(capture_scene(script));
    const desktop::DisplayInfo display = desktop::list_displays(over.mac()).at(0);
    const Outcome expected =
        test::capture_screenshot(over.simulated(), display, {40, 30}, 0.7, 100ms);
    const Outcome got = test::capture_screenshot(over.native(), display, {40, 30}, 0.7, 100ms);
    EXPECT_EQ(text(got), text(expected)) << script;
    // A late block runs after its wait gave up and releases what it was given.
    if (std::string_view(script).find("delayMs") != std::string_view::npos) {
      std::this_thread::sleep_for(400ms);
    }
    EXPECT_EQ(over.unreleased(), "") << script;
  }
}

TEST(ObjcCaptureTest, BlocksRunOnTheFrameworksThreadWithTheirOwnReferences) {
  OverStandin over(capture_scene(R"({"content": {"delayMs": 30}})"));
  struct Arrival {
    desktop::ShareableContentHandle content;
    std::thread::id thread;
  };
  auto arrival = desktop::wait_for_completion<Arrival>([&](desktop::Completion<Arrival> done) {
    over.native_capture().get_shareable_content(
        false, true,
        [done](desktop::ShareableContentHandle content, std::optional<desktop::CaptureError>) {
          done({std::move(content), std::this_thread::get_id()});
        });
  });
  ASSERT_TRUE(arrival && arrival->content);
  EXPECT_NE(arrival->thread, std::this_thread::get_id());
  {
    // The framework released its content once the block returned; ours keeps it usable.
    const auto displays = over.native_capture().displays(arrival->content);
    const auto applications = over.native_capture().applications(arrival->content);
    arrival.reset();
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(displays[0].display_id, 1u);
    ASSERT_EQ(applications.size(), 3u);
    EXPECT_EQ(applications[0].bundle_identifier, "com.a");
    EXPECT_EQ(applications[2].bundle_identifier, std::nullopt) << "nil stays nil";
    const desktop::ContentFilterHandle filter =
        over.native_capture().create_filter(displays[0].display, {&applications[1].application, 1});
    EXPECT_TRUE(filter);
  }
  EXPECT_EQ(over.unreleased(), "");
}

}  // namespace
}  // namespace ombrix::mac
