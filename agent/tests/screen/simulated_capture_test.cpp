#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "adapters/simulated_mac/capture/screen_renderer.h"
#include "adapters/simulated_mac/capture/simulated_screen_capture.h"
#include "adapters/simulated_mac/scene_loader.h"
#include "desktop/capture/completion_slot.h"
#include "screenshot_decoding.h"

namespace ombrix::sim {
namespace {

using namespace std::chrono_literals;
using desktop::Completion;
using desktop::ContentFilterHandle;
using desktop::ImageHandle;
using desktop::ShareableContentHandle;

// One display of 400 x 300 points; app 10 ("com.example.a") owns window 1, the
// password manager 20 ("com.example.pm") owns window 2.
std::string scene_text(const std::string& capture = "{}") {
  return R"({
    "displays": [{"id": 5, "bounds": [0, 0, 400, 300], "pixelWidth": 400, "main": true}],
    "windows": [
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 1, "kCGWindowName": "A",
       "kCGWindowBounds": {"X": 20, "Y": 20, "Width": 150, "Height": 100}},
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 20, "kCGWindowNumber": 2, "kCGWindowName": "PM",
       "kCGWindowBounds": {"X": 200, "Y": 150, "Width": 150, "Height": 100}}],
    "apps": [{"pid": 10, "name": "A", "bundleId": "com.example.a"},
             {"pid": 20, "name": "PM", "bundleId": "com.example.pm"}],
    "capture": )" +
         capture + "}";
}

Scene load(const std::string& text) {
  std::string error;
  auto scene = load_scene_text(text, &error);
  EXPECT_TRUE(scene) << error;
  return scene ? std::move(*scene) : Scene();
}

struct Delivered {
  ShareableContentHandle content;
  ImageHandle image;
  std::optional<desktop::CaptureError> error;
  std::thread::id thread;
};

std::optional<Delivered> content_of(SimulatedScreenCapture& capture,
                                    std::chrono::milliseconds limit = 2s) {
  return desktop::wait_for_completion<Delivered>(
      [&](Completion<Delivered> done) {
        capture.get_shareable_content(
            false, true,
            [done](ShareableContentHandle content, std::optional<desktop::CaptureError> error) {
              done({std::move(content), {}, std::move(error), std::this_thread::get_id()});
            });
      },
      limit);
}

std::optional<Delivered> image_of(SimulatedScreenCapture& capture,
                                  const ContentFilterHandle& filter, std::uint64_t width,
                                  std::uint64_t height, std::chrono::milliseconds limit = 2s) {
  return desktop::wait_for_completion<Delivered>(
      [&](Completion<Delivered> done) {
        capture.capture_image(
            filter, {width, height, true, std::nullopt},
            [done](ImageHandle image, std::optional<desktop::CaptureError> error) {
              done({{}, std::move(image), std::move(error), std::this_thread::get_id()});
            });
      },
      limit);
}

// The filter for display 5 leaving out the applications with these bundle identifiers.
ContentFilterHandle filter_without(SimulatedScreenCapture& capture,
                                   const ShareableContentHandle& content,
                                   std::vector<std::string> bundles) {
  std::vector<desktop::CaptureApplicationHandle> excluded;
  for (const auto& app : capture.applications(content)) {
    if (std::ranges::find(bundles, app.bundle_identifier.value_or("")) != bundles.end()) {
      excluded.push_back(app.application);
    }
  }
  return capture.create_filter(capture.displays(content).at(0).display, excluded);
}

TEST(SimulatedCaptureTest, DrawsTheDisplayWithoutTheExcludedApplicationsWindows) {
  SimulatedMac mac(load(scene_text()));
  SimulatedScreenCapture capture(mac);
  {
    const auto content = content_of(capture);
    ASSERT_TRUE(content && content->content);
    ASSERT_EQ(capture.displays(content->content).size(), 1u);
    EXPECT_EQ(capture.displays(content->content)[0].display_id, 5u);

    for (const bool exclude : {false, true}) {
      const auto filter = filter_without(
          capture, content->content,
          exclude ? std::vector<std::string>{"com.example.pm"} : std::vector<std::string>{});
      const auto image = image_of(capture, filter, 200, 150);
      ASSERT_TRUE(image && image->image) << exclude;
      EXPECT_EQ(capture.image_width(image->image), 200u);
      EXPECT_EQ(capture.image_height(image->image), 150u);
      const auto jpeg = capture.encode_jpeg(image->image, 0.9);
      const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&jpeg);
      ASSERT_NE(bytes, nullptr);
      const auto picture = test::decode_jpeg(*bytes);
      ASSERT_TRUE(picture);
      // Title bars at half size: window 1 at (10..85, 10..24), window 2 at (100..175, 75..89).
      const Rgb bar_a = test::mean_colour(*picture, 40, 12, 80, 22);
      const Rgb bar_pm = test::mean_colour(*picture, 130, 77, 170, 87);
      EXPECT_TRUE(test::near(bar_a, window_colour(1), 16)) << exclude;
      EXPECT_EQ(test::near(bar_pm, window_colour(2), 16), !exclude);
      if (exclude) {
        EXPECT_TRUE(test::near(bar_pm, desktop_colour(82.0 / 150), 16));
      }
    }
  }
  EXPECT_EQ(capture.live_objects(), 0);
}

// A window's "controls" are drawn in it; one without bounds is left out.
TEST(SimulatedCaptureTest, DrawsTheControlsAWindowLists) {
  std::string text = scene_text();
  const std::string name = R"("kCGWindowName": "A",)";
  text.replace(text.find(name), name.size(), name + R"( "controls": [{"title": "Untitled"},
                 {"title": "", "bounds": {"X": 30, "Y": 60, "Width": 120, "Height": 50}}],)");
  SimulatedMac mac(load(text));
  SimulatedScreenCapture capture(mac);
  const auto content = content_of(capture);
  ASSERT_TRUE(content && content->content);
  const auto image = image_of(capture, filter_without(capture, content->content, {}), 400, 300);
  ASSERT_TRUE(image && image->image);
  const auto jpeg = capture.encode_jpeg(image->image, 0.9);
  const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&jpeg);
  ASSERT_NE(bytes, nullptr);
  const auto picture = test::decode_jpeg(*bytes);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(test::near(test::mean_colour(*picture, 40, 70, 140, 100), kControlFace, 5));
  EXPECT_TRUE(test::near(test::mean_colour(*picture, 155, 70, 165, 100), kWindowBody, 5));
}

TEST(SimulatedCaptureTest, DrawsOnThePictureOnlyWhereNothingElseHoldsIt) {
  SimulatedMac mac(load(scene_text()));
  SimulatedScreenCapture capture(mac);
  const auto paint_corner = [](desktop::PixelView pixels) {
    ASSERT_EQ(pixels.bytes_per_pixel, 3u);
    std::fill_n(pixels.data, 3, std::uint8_t{7});
  };
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "sole reference");
    const auto content = content_of(capture);
    ASSERT_TRUE(content && content->content);
    auto image = image_of(capture, filter_without(capture, content->content, {}), 40, 30);
    ASSERT_TRUE(image && image->image);
    const ImageHandle kept = shared ? image->image : ImageHandle();
    const desktop::RgbImage before = *capture.pixels_of(image->image);
    const void* original = image->image.get();
    const ImageHandle drawn = capture.draw_on_pixels(std::move(image->image), paint_corner);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(capture.pixels_of(drawn)->pixels[0], 7);
    // A picture someone else still holds keeps its pixels; the sole one is not copied.
    EXPECT_EQ(drawn.get() == original, !shared);
    if (shared) {
      EXPECT_EQ(capture.pixels_of(kept)->pixels, before.pixels);
    }
  }
  EXPECT_EQ(capture.live_objects(), 0);
}

TEST(SimulatedCaptureTest, CompletionsRunOnAnotherThreadAfterTheScriptedDelay) {
  SimulatedMac mac(load(scene_text(R"({"content": {"delayMs": 60}})")));
  SimulatedScreenCapture capture(mac);
  const auto began = std::chrono::steady_clock::now();
  const auto content = content_of(capture);
  ASSERT_TRUE(content && content->content);
  EXPECT_GE(std::chrono::steady_clock::now() - began, 60ms);
  EXPECT_NE(content->thread, std::this_thread::get_id());
}

TEST(SimulatedCaptureTest, ScriptedCompletionsDeliverWhatTheSceneSays) {
  struct Case {
    const char* script;
    bool arrives;
    bool object;
    std::optional<desktop::CaptureError> error;
  };
  const Case cases[] = {
      {R"({"error": "Stream failed"})", true, false, desktop::CaptureError{0, "Stream failed"}},
      {R"({"error": "Only a warning", "object": true})", true, true,
       desktop::CaptureError{0, "Only a warning"}},
      {R"({"error": "Declined", "errorCode": -3801})", true, false,
       desktop::CaptureError{-3801, "Declined"}},
      {R"({"errorCode": 7})", true, false, desktop::CaptureError{7, ""}},
      {R"({"object": false})", true, false, std::nullopt},
      {R"({"never": true})", false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string content_script = std::string(R"({"content": )") + c.script + "}";
    const std::string image_script = std::string(R"({"image": )") + c.script + "}";
    {
      SimulatedMac mac(load(scene_text(content_script)));
      SimulatedScreenCapture capture(mac);
      const auto content = content_of(capture, 100ms);
      ASSERT_EQ(content.has_value(), c.arrives) << content_script;
      if (content) {
        EXPECT_EQ(static_cast<bool>(content->content), c.object) << content_script;
        EXPECT_EQ(content->error, c.error) << content_script;
      }
    }
    {
      SimulatedMac mac(load(scene_text(image_script)));
      SimulatedScreenCapture capture(mac);
      const auto content = content_of(capture);
      ASSERT_TRUE(content && content->content);
      const auto image =
          image_of(capture, filter_without(capture, content->content, {}), 40, 30, 100ms);
      ASSERT_EQ(image.has_value(), c.arrives) << image_script;
      if (image) {
        EXPECT_EQ(static_cast<bool>(image->image), c.object) << image_script;
        EXPECT_EQ(image->error, c.error) << image_script;
      }
    }
  }
}

TEST(SimulatedCaptureTest, RefusesCapturesItCannotMake) {
  SimulatedMac mac(load(scene_text(R"({"unshareableDisplays": [5]})")));
  SimulatedScreenCapture capture(mac);
  const auto content = content_of(capture);
  ASSERT_TRUE(content && content->content);
  EXPECT_TRUE(capture.displays(content->content).empty());

  const auto no_display = image_of(capture, capture.create_filter({}, {}), 10, 10);
  ASSERT_TRUE(no_display);
  EXPECT_FALSE(no_display->image);
  EXPECT_TRUE(no_display->error.has_value());

  mac.scene().capture.unshareable_displays.clear();
  const auto shareable = content_of(capture);
  ASSERT_TRUE(shareable && shareable->content);
  const auto filter = filter_without(capture, shareable->content, {});
  for (const auto& [width, height] : {std::pair<std::uint64_t, std::uint64_t>{0, 0},
                                      {0, 10},
                                      {std::uint64_t{1} << 40, std::uint64_t{1} << 40}}) {
    const auto image = image_of(capture, filter, width, height);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->image) << width << "x" << height;
    EXPECT_TRUE(image->error.has_value());
  }
}

TEST(SimulatedCaptureTest, ScriptedEncoderFailures) {
  const std::pair<const char*, desktop::JpegFailure> cases[] = {
      {"noBuffer", desktop::JpegFailure::kNoBuffer},
      {"noDestination", desktop::JpegFailure::kNoDestination},
      {"finalize", desktop::JpegFailure::kFinalizeFailed},
  };
  for (const auto& [name, failure] : cases) {
    SimulatedMac mac(load(scene_text(std::string(R"({"jpegFailure": ")") + name + "\"}")));
    SimulatedScreenCapture capture(mac);
    const auto content = content_of(capture);
    ASSERT_TRUE(content && content->content);
    const auto image = image_of(capture, filter_without(capture, content->content, {}), 8, 8);
    ASSERT_TRUE(image && image->image);
    const auto result = capture.encode_jpeg(image->image, 0.5);
    ASSERT_TRUE(std::holds_alternative<desktop::JpegFailure>(result)) << name;
    EXPECT_EQ(std::get<desktop::JpegFailure>(result), failure) << name;
  }
}

TEST(SimulatedCaptureTest, PendingCompletionsAreDroppedWithTheCapture) {
  SimulatedMac mac(load(scene_text(R"({"content": {"delayMs": 60000}})")));
  auto capture = std::make_unique<SimulatedScreenCapture>(mac);
  bool ran = false;
  capture->get_shareable_content(
      false, true,
      [&ran](ShareableContentHandle, std::optional<desktop::CaptureError>) { ran = true; });
  EXPECT_EQ(capture->live_objects(), 1 + 1 + 2) << "content, its display and two applications";
  capture.reset();  // must neither wait a minute nor leak what the task holds
  EXPECT_FALSE(ran);
}

TEST(SimulatedCaptureTest, MalformedCaptureScriptsAreRejected) {
  const char* cases[] = {
      R"([])",
      R"({"content": []})",
      R"({"content": {"delayMs": -1}})",
      R"({"image": {"delayMs": "soon"}})",
      R"({"image": {"error": 3}})",
      R"({"image": {"errorCode": 1.5}})",
      R"({"image": {"errorCode": 9223372036854775808}})",
      R"({"content": {"errorCode": "-3801"}})",
      R"({"image": {"object": "yes"}})",
      R"({"image": {"late": true}})",
      R"({"jpegFailure": "sometimes"})",
      R"({"unshareableDisplays": [-1]})",
      R"({"unshareableDisplays": 5})",
      R"({"sound": true})",
  };
  for (const char* script : cases) {
    std::string error;
    EXPECT_FALSE(load_scene_text(scene_text(script), &error)) << script;
    EXPECT_NE(error.find("\"capture\""), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace ombrix::sim
