#include "desktop/capture/capture_screenshot.h"

#include <gtest/gtest.h>

#include <thread>

#include "adapters/simulated_mac/capture/screen_renderer.h"
#include "desktop/safeguards/password_managers.h"
#include "desktop/windows/display_list.h"
#include "screenshot_capture.h"
#include "screenshot_decoding.h"
#include "simulated_agent.h"

namespace ombrix::desktop {
namespace {

using namespace std::chrono_literals;
using test::capture_screenshot;

// A Retina display of 400 x 300 points; app 10's window at the top left, the
// password manager 30's window at the bottom right.
std::string scene(const std::string& extra = "") {
  return R"({
    "displays": [{"id": 1, "bounds": [0, 0, 400, 300], "pixelWidth": 800, "main": true}],
    "windows": [
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 1,
       "kCGWindowBounds": {"X": 20, "Y": 20, "Width": 150, "Height": 100}},
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 2,
       "kCGWindowBounds": {"X": 200, "Y": 150, "Width": 150, "Height": 100}}],
    "apps": [{"pid": 10, "name": "A", "bundleId": "com.a"},
             {"pid": 30, "name": "Vault", "bundleId": "com.pm"},
             {"pid": 40, "name": "No id"}])" +
         extra + "}";
}

DisplayInfo first_display(test::SimulatedAgent& agent) {
  return list_displays(agent.context().platform.window_server).at(0);
}

TEST(CaptureScreenshotTest, EveryFailureGivesItsErrorAndReleasesEverything) {
  struct Case {
    std::string extra;
    ErrorCode code;
    std::string message;
  };
  const Case cases[] = {
      {R"(, "permissions": {"screenRecording": false})", ErrorCode::kScreenRecordingOff,
       "Screen Recording permission is off"},
      {R"(, "capture": {"content": {"never": true}})", ErrorCode::kFailed,
       "The screen did not answer in time"},
      {R"(, "capture": {"content": {"delayMs": 300}})", ErrorCode::kFailed,
       "The screen did not answer in time"},
      {R"(, "capture": {"content": {"error": "The stream failed"}})", ErrorCode::kFailed,
       "The stream failed"},
      {R"(, "capture": {"content": {"error": "Declined", "errorCode": -3801}})",
       ErrorCode::kScreenRecordingOff, "Screen Recording permission is off"},
      {R"(, "capture": {"content": {"error": "Other", "errorCode": -3802}})", ErrorCode::kFailed,
       "Other"},
      {R"(, "capture": {"content": {"object": false}})", ErrorCode::kFailed,
       "no shareable content"},
      {R"(, "capture": {"unshareableDisplays": [1]})", ErrorCode::kNotFound,
       "Display 1 is not connected"},
      {R"(, "capture": {"image": {"never": true}})", ErrorCode::kFailed,
       "The screenshot did not finish"},
      {R"(, "capture": {"image": {"delayMs": 300}})", ErrorCode::kFailed,
       "The screenshot did not finish"},
      {R"(, "capture": {"image": {"error": "Stream stopped"}})", ErrorCode::kFailed,
       "Stream stopped"},
      {R"(, "capture": {"image": {"error": "Declined", "errorCode": -3801}})",
       ErrorCode::kScreenRecordingOff, "Screen Recording permission is off"},
      {R"(, "capture": {"image": {"object": false}})", ErrorCode::kFailed, "no image"},
      {R"(, "capture": {"jpegFailure": "noBuffer"})", ErrorCode::kFailed, "no memory"},
      {R"(, "capture": {"jpegFailure": "noDestination"})", ErrorCode::kFailed,
       "Could not encode the screenshot"},
      {R"(, "capture": {"jpegFailure": "finalize"})", ErrorCode::kFailed,
       "Could not encode the screenshot"},
  };
  for (const Case& c : cases) {
    test::SimulatedAgent agent(scene(c.extra));
    const Outcome outcome =
        capture_screenshot(agent.context(), first_display(agent), {40, 30}, 0.7, 100ms);
    ASSERT_FALSE(outcome.ok()) << c.extra;
    EXPECT_EQ(outcome.error(), (AgentError{c.code, c.message})) << c.extra;
    // A late completion arrives after the wait gave up and is released on arrival.
    std::this_thread::sleep_for(c.extra.find("delayMs") != std::string::npos ? 400ms : 0ms);
    EXPECT_EQ(agent.capture().live_objects(), 0) << c.extra;
  }
}

TEST(CaptureScreenshotTest, ContentThatComesWithAnErrorIsStillUsed) {
  test::SimulatedAgent agent(
      scene(R"(, "capture": {"content": {"error": "Partial", "object": true}})"));
  const Outcome outcome = capture_screenshot(agent.context(), first_display(agent), {4, 3}, 0.7);
  EXPECT_TRUE(std::holds_alternative<json::Value>(outcome));
}

// The decoded picture of a successful capture.
sim::RgbImage picture_of(const Outcome& outcome) {
  EXPECT_TRUE(outcome.ok());
  if (!outcome.ok()) return {};
  const json::Object& shot = outcome->as_object();
  EXPECT_EQ(shot.size(), 4u);
  EXPECT_EQ(shot.find("mimeType")->as_string(), "image/jpeg");
  const auto bytes = test::decode_base64(shot.find("b64")->as_string());
  EXPECT_TRUE(bytes);
  auto image = bytes ? test::decode_jpeg(*bytes) : std::nullopt;
  EXPECT_TRUE(image);
  if (!image) return {};
  EXPECT_EQ(shot.find("width")->as_unsigned(), image->width);
  EXPECT_EQ(shot.find("height")->as_unsigned(), image->height);
  return std::move(*image);
}

TEST(CaptureScreenshotTest, LeavesOutOnlyThePasswordManagersWindows) {
  test::SimulatedAgent agent(scene());
  const DisplayInfo display = first_display(agent);
  // Title bars at a quarter of the pixel size (half the points): window 1 at
  // (10..85, 10..24), window 2 at (100..175, 75..89).
  const auto bars = [](const sim::RgbImage& image) {
    return std::pair(test::mean_colour(image, 40, 12, 80, 22),
                     test::mean_colour(image, 130, 77, 170, 87));
  };
  {
    const auto image = picture_of(capture_screenshot(agent.context(), display, {200, 150}, 0.9));
    ASSERT_EQ(image.width, 200u);
    ASSERT_EQ(image.height, 150u);
    const auto [a, pm] = bars(image);
    EXPECT_TRUE(test::near(a, sim::window_colour(1), 16));
    EXPECT_TRUE(test::near(pm, sim::window_colour(2), 16)) << "not configured yet";
  }
  configure(agent.context(), {"com.pm", "com.other"});
  {
    const auto image = picture_of(capture_screenshot(agent.context(), display, {200, 150}, 0.9));
    const auto [a, pm] = bars(image);
    EXPECT_TRUE(test::near(a, sim::window_colour(1), 16));
    EXPECT_FALSE(test::near(pm, sim::window_colour(2), 40));
    EXPECT_TRUE(test::near(pm, sim::desktop_colour(82.0 / 150), 16));
  }
  EXPECT_EQ(agent.capture().live_objects(), 0);
}

TEST(CaptureScreenshotTest, QualityOutsideTheUnitRangeIsPassedOn) {
  test::SimulatedAgent agent(scene());
  const DisplayInfo display = first_display(agent);
  for (const double quality : {-1.0, 0.0, 1.0, 5.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(picture_of(capture_screenshot(agent.context(), display, {64, 48}, quality)).width,
              64u)
        << quality;
  }
}

}  // namespace
}  // namespace ombrix::desktop
