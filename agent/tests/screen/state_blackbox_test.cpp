// Runs the built agent on scene files, as the host app would, and reads its
// state answers, down to the pixels of the screenshot.

#include <gtest/gtest.h>

#include "adapters/simulated_mac/capture/screen_renderer.h"
#include "agent_process.h"
#include "json/writer.h"
#include "json_text.h"
#include "screenshot_decoding.h"
#include "state_scene.h"

namespace ombrix::test {
namespace {

constexpr const char* kConfigure = R"({"cmd":"configure","passwordManagers":["com.pm"],"id":0})";

TEST(StateAgentTest, RefusalsAnswerWithTheirCodeAndMessage) {
  struct Case {
    const char* name;
    std::string extra;
    std::string request;
    const char* error;
  };
  const Case cases[] = {
      {"locked", R"(, "locked": true)",
       R"({"cmd":"state","screenshot":false,"elements":false,"id":1})",
       R"({"code":"locked","message":"This Mac is locked"})"},
      {"no screen recording",
       R"(, "permissions": {"accessibility": false, "screenRecording": false})",
       R"({"cmd":"state","id":1})",
       R"({"code":"screen_recording_off","message":"Screen Recording permission is off"})"},
      {"window not on screen", "", R"({"cmd":"state","window":103,"id":1})",
       R"({"code":"not_found","message":"No window 103 is on screen"})"},
      {"display not connected", "", R"({"cmd":"state","display":9,"window":101,"id":1})",
       R"({"code":"not_found","message":"Display 9 is not connected"})"},
      {"capture failure", R"(, "capture": {"content": {"error": "The stream failed"}})",
       R"({"cmd":"state","id":1})", R"({"code":"failed","message":"The stream failed"})"},
      // The preflight still says yes, but the capture declines: permission revoked meanwhile.
      {"capture declined",
       R"(, "capture": {"content": {"error": "The user declined", "errorCode": -3801}})",
       R"({"cmd":"state","id":1})",
       R"({"code":"screen_recording_off","message":"Screen Recording permission is off"})"},
  };
  for (const Case& c : cases) {
    const AgentRun run = run_agent(state_scene(c.extra), {kConfigure, c.request});
    ASSERT_EQ(run.responses.size(), 2u) << c.name << run.standard_error;
    const json::Object& response = object(run.responses[1]);
    EXPECT_EQ(text(response.find("ok")), "false") << c.name;
    EXPECT_EQ(text(response.find("id")), "1") << c.name;
    EXPECT_EQ(text(response.find("error")), c.error) << c.name;
  }
}

// CGPreflightScreenCaptureAccess can answer no to a child process that holds the grant
// (after an update, for a new binary path, after wake): the capture itself decides, and the
// state's permissions say what it showed. Without the grant the capture is declined.
TEST(StateAgentTest, APreflightThatSaysNoDoesNotBlockACaptureThatWorks) {
  struct Case {
    const char* permissions;
    bool captured;
    const char* reported;
  };
  const Case cases[] = {
      {R"({"screenRecording": true, "screenRecordingPreflight": false})", true,
       R"({"accessibility":true,"screenRecording":true,"secureInput":false})"},
      {R"({"screenRecording": false, "screenRecordingPreflight": false})", false, nullptr},
      {R"({"screenRecording": false, "screenRecordingPreflight": true})", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.permissions);
    const AgentRun run = run_agent(
        state_scene(std::string(R"(, "permissions": )") + c.permissions),
        {R"({"cmd":"state","elements":false,"id":1})", R"({"cmd":"permissions","id":2})"});
    ASSERT_EQ(run.responses.size(), 2u) << run.standard_error;
    if (c.captured) {
      const json::Object& state = result(run.responses[0]);
      EXPECT_NE(state.find("screenshot"), nullptr);
      EXPECT_EQ(text(state.find("permissions")), c.reported);
    } else {
      EXPECT_EQ(
          text(object(run.responses[0]).find("error")),
          R"({"code":"screen_recording_off","message":"Screen Recording permission is off"})");
    }
  }
}

// On a wide-gamut display the capture is in the display's colour space unless sRGB is asked
// for, while the marked picture is drawn through an sRGB context: both are asked in sRGB, so a
// window's title bar has the same colour with marks and without.
TEST(StateAgentTest, PlainAndMarkedScreenshotsShareTheirColours) {
  const AgentRun run = run_agent(
      R"({"displays": [{"id": 1, "bounds": [0, 0, 400, 300], "pixelWidth": 400, "main": true,
                        "wideGamut": true}],
          "windows": [{"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 104,
                       "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 400, "Height": 300}}],
          "apps": [{"pid": 10, "name": "Editor"}], "frontmost": 10})",
      {R"({"cmd":"state","elements":false,"marks":false,"id":1})",
       R"({"cmd":"state","elements":false,"marks":true,"id":2})"});
  ASSERT_EQ(run.responses.size(), 2u) << run.standard_error;
  std::vector<sim::Rgb> bars;
  for (const json::Value& response : run.responses) {
    const json::Value* shot = result(response).find("screenshot");
    ASSERT_NE(shot, nullptr);
    const auto bytes = decode_base64(object(*shot).find("b64")->as_string());
    ASSERT_TRUE(bytes);
    const auto image = decode_jpeg(*bytes);
    ASSERT_TRUE(image);
    bars.push_back(mean_colour(*image, 100, 4, 300, 12));
  }
  EXPECT_TRUE(near(bars[0], bars[1], 4))
      << int(bars[0].r) << "," << int(bars[0].g) << "," << int(bars[0].b) << " against "
      << int(bars[1].r) << "," << int(bars[1].g) << "," << int(bars[1].b);
}

TEST(StateAgentTest, WithoutPermissionsTheStateStillAnswers) {
  const AgentRun run = run_agent(
      state_scene(R"(, "permissions": {"accessibility": false, "screenRecording": false})"),
      {R"({"cmd":"state","screenshot":false,"id":1})"});
  ASSERT_EQ(run.responses.size(), 1u) << run.standard_error;
  const json::Object& state = result(run.responses[0]);
  EXPECT_EQ(text(state.find("permissions")),
            R"({"accessibility":false,"screenRecording":false,"secureInput":false})");
  EXPECT_EQ(text(state.find("elements")), "<absent>");
  EXPECT_EQ(text(state.find("screenshot")), "<absent>");
  EXPECT_EQ(text(state.find("snapshot")), "1");
}

TEST(StateAgentTest, PasswordManagerFrontmostIsNeitherListedNorPictured) {
  const AgentRun run =
      run_agent(state_scene(R"(, "frontmost": 30)"), {kConfigure, R"({"cmd":"state","id":1})"});
  ASSERT_EQ(run.responses.size(), 2u) << run.standard_error;
  const json::Object& state = result(run.responses[1]);
  EXPECT_EQ(text(state.find("frontmost")),
            R"({"bundleId":"com.pm","name":"Vault","passwordManager":true,"pid":30})");
  EXPECT_EQ(text(state.find("elements")), "<absent>");
  EXPECT_EQ(text(state.find("window")), "<absent>");
  EXPECT_EQ(text(state.find("windows")).find("Vault"), std::string::npos);

  const json::Value* shot = state.find("screenshot");
  ASSERT_NE(shot, nullptr);
  const auto bytes = decode_base64(object(*shot).find("b64")->as_string());
  ASSERT_TRUE(bytes);
  const auto image = decode_jpeg(*bytes);
  ASSERT_TRUE(image);
  // Display 1 is 2000 x 1600 pixels, captured at 1280 x 1024: 1.28 pixels per point.
  EXPECT_EQ(image->width, 1280u);
  EXPECT_EQ(image->height, 1024u);
  EXPECT_EQ(text(object(*shot).find("width")), "1280");
  EXPECT_EQ(text(object(*shot).find("height")), "1024");
  EXPECT_EQ(text(object(*shot).find("mimeType")), R"("image/jpeg")");
  // The editor's title bar (points 200..480 x 102..126) is there, the vault's
  // (points 700..880 x 402..426) is not: the desktop shows through.
  const sim::Rgb editor = mean_colour(*image, 256, 131, 614, 161);
  const sim::Rgb vault = mean_colour(*image, 896, 515, 1126, 545);
  EXPECT_TRUE(near(editor, sim::window_colour(101), 20));
  EXPECT_FALSE(near(vault, sim::window_colour(103), 60));
  EXPECT_TRUE(near(vault, sim::desktop_colour(530.0 / 1024), 20));
}

TEST(StateAgentTest, SnapshotsAdvanceAndElementsFollowTheLimit) {
  const AgentRun run = run_agent(state_scene(R"(, "frontmost": null)"),
                                 {R"({"cmd":"state","screenshot":false,"id":1})",
                                  R"({"cmd":"state","screenshot":false,"id":2})"});
  ASSERT_EQ(run.responses.size(), 2u) << run.standard_error;
  for (std::size_t i = 0; i < 2; ++i) {
    const json::Object& state = result(run.responses[i]);
    EXPECT_EQ(text(state.find("snapshot")), std::to_string(i + 1));
    EXPECT_EQ(text(state.find("frontmost")), "<absent>");
    EXPECT_EQ(text(state.find("elements")), "<absent>");
  }

  const AgentRun limited =
      run_agent(state_scene(), {R"({"cmd":"state","screenshot":false,"maxElements":0,"id":1})",
                                R"({"cmd":"state","screenshot":false,"maxElements":1,"id":2})"});
  ASSERT_EQ(limited.responses.size(), 2u) << limited.standard_error;
  const json::Object& none = result(limited.responses[0]);
  EXPECT_EQ(text(none.find("elements")), "[]");
  EXPECT_EQ(text(none.find("elementsTruncated")), "true");
  EXPECT_EQ(text(none.find("window")), R"("Doc")");
  const json::Object& one = result(limited.responses[1]);
  EXPECT_EQ(text(one.find("snapshot")), "2");
  EXPECT_EQ(
      text(one.find("elements")),
      R"([{"frame":{"height":30,"width":80,"x":120,"y":340},"id":1,"label":"OK","role":"Button"}])");
  EXPECT_EQ(text(one.find("elementsTruncated")), "true");
}

// A region picks the display holding most of it, is cut to that display, and is taken at the
// display's own pixels (two a point on display 1) unless maxEdge asks for fewer.
TEST(StateAgentTest, ARegionIsTakenAtTheDisplaysOwnPixels) {
  struct Case {
    const char* name;
    std::string request;
    std::string answer;  // region, screenshot size and listed element count, or the error
  };
  const Case cases[] = {
      {"inside display 1", R"("region":{"x":100,"y":100,"width":200,"height":100})",
       R"({"height":100,"width":200,"x":100,"y":100} 400x200 1)"},
      {"limited by maxEdge", R"("region":{"x":100,"y":100,"width":200,"height":100},"maxEdge":100)",
       R"({"height":100,"width":200,"x":100,"y":100} 100x50 1)"},
      {"mostly on display 1, cut at its edge",
       R"("region":{"x":900,"y":0,"width":150,"height":100})",
       R"({"height":100,"width":100,"x":900,"y":0} 200x200 0)"},
      {"on display 2, one pixel a point",
       R"("region":{"x":1250,"y":120,"width":100.5,"height":50})",
       R"({"height":50,"width":101,"x":1250,"y":120} 101x50 0)"},
      {"outside every display", R"("region":{"x":-500,"y":-500,"width":10,"height":10})",
       R"({"code":"bad_request","message":"The region lies outside display 1"})"},
      {"empty", R"("region":{"x":0,"y":0,"width":0,"height":10})",
       R"({"code":"bad_request","message":"region width and height must be greater than 0"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AgentRun run = run_agent(state_scene(), {R"({"cmd":"state","id":1,)" + c.request + "}"});
    ASSERT_EQ(run.responses.size(), 1u) << run.standard_error;
    const json::Object& response = object(run.responses[0]);
    if (const json::Value* error = response.find("error")) {
      EXPECT_EQ(text(error), c.answer);
      continue;
    }
    const json::Object& state = result(run.responses[0]);
    const json::Object& shot = object(*state.find("screenshot"));
    EXPECT_EQ(text(state.find("region")) + " " + text(shot.find("width")) + "x" +
                  text(shot.find("height")) + " " +
                  std::to_string(object(run.responses[0]).find("result") != nullptr
                                     ? state.find("elements")->as_array().size()
                                     : 0),
              c.answer);
  }
}

}  // namespace
}  // namespace ombrix::test
