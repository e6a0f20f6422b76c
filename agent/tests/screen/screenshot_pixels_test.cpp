#include "desktop/capture/screenshot_pixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/input/pointer_actions.h"
#include "desktop/state/state_command.h"
#include "event_text.h"
#include "sim_fixture.h"

namespace ombrix::actions_test {
namespace {

// A main display of scale 2, one of scale 1 above and to its right, and one of scale 2 at
// negative coordinates; nothing on them but the base scene's windows on the main display.
constexpr std::string_view kDisplays = R"json({
  "displays": [
    {"id": 1, "bounds": [0, 0, 1512, 982], "pixelWidth": 3024, "main": true},
    {"id": 2, "bounds": [1512, -200, 1920, 1080], "pixelWidth": 1920},
    {"id": 3, "bounds": [-1440, 300, 1440, 900], "pixelWidth": 2880}
  ],
  "windows": [],
  "apps": [{"pid": 10, "name": "Editor", "bundleId": "com.example.editor"}],
  "frontmost": 10
})json";

class ScreenshotPixelsTest : public SimFixture {
 protected:
  void SetUp() override { load(kDisplays); }

  // A state of `display` with a screenshot of at most `max_edge` pixels; its snapshot number.
  std::int64_t look(std::uint32_t display, double max_edge, bool screenshot = true,
                    std::optional<RegionRect> region = std::nullopt) {
    StateCommand state;
    state.display = display;
    state.region = region;
    state.max_edge = max_edge;
    state.elements = false;
    state.screenshot = screenshot;
    const Outcome outcome = desktop::run_state(context(), state);
    EXPECT_TRUE(outcome.ok()) << text(outcome);
    log_mark_ = mac_->log().records().size();
    return static_cast<std::int64_t>(context().snapshot.number);
  }
  std::string first_event() {
    const std::vector<json::Object> posted = events();
    if (posted.empty()) return "no event";
    return integer(posted.front(), "type") == 22 ? scroll_text(posted.front())
                                                 : pointer_text(posted.front());
  }
};

// Each pixel lands exactly on the point it shows: the display's origin plus the pixel scaled by
// points over pixels, whatever the display's scale and the picture's size.
TEST_F(ScreenshotPixelsTest, PixelsConvertThroughTheDisplaysOriginAndScale) {
  struct Case {
    std::uint32_t display;
    double max_edge;
    std::optional<RegionRect> region;
    double x, y;
    std::string event;  // the click's first event: the pointer moved to the point
  };
  const Case cases[] = {
      // 1512 × 982 points at scale 2: 1280 × 831 and 640 × 416 pixels.
      {1, 1280, std::nullopt, 640, 415.5, "5 756,491 b0 s0 tap0"},
      {1, 1280, std::nullopt, 0, 0, "5 0,0 b0 s0 tap0"},
      {1, 640, std::nullopt, 320, 208, "5 756,491 b0 s0 tap0"},
      {1, 640, std::nullopt, 640, 416, "5 1512,982 b0 s0 tap0"},
      // 1920 × 1080 at scale 1, origin (1512, -200): 1280 × 720 and 640 × 360 pixels.
      {2, 1280, std::nullopt, 0, 0, "5 1512,-200 b0 s0 tap0"},
      {2, 1280, std::nullopt, 640, 360, "5 2472,340 b0 s0 tap0"},
      {2, 640, std::nullopt, 100, 50, "5 1812,-50 b0 s0 tap0"},
      // Never scaled up: the display's own 1920 × 1080 pixels are its points.
      {2, 4000, std::nullopt, 1, 1, "5 1513,-199 b0 s0 tap0"},
      // 1440 × 900 at scale 2, origin (-1440, 300): 1280 × 800 and 640 × 400 pixels.
      {3, 1280, std::nullopt, 320, 200, "5 -1080,525 b0 s0 tap0"},
      {3, 640, std::nullopt, 639.5, 0.25, "5 -1.125,300.5625 b0 s0 tap0"},
      // A closer look shows a region: its pixels convert through the region, not the display.
      // 756 × 491 points at scale 2 are 1512 × 982 pixels, 1280 × 831 at maxEdge 1280.
      {1, 1280, RegionRect{0, 0, 756, 491}, 640, 415.5, "5 378,245.5 b0 s0 tap0"},
      // 400 × 300 points at scale 1, never scaled up.
      {2, 1280, RegionRect{1612, -150, 400, 300}, 200, 150, "5 1812,0 b0 s0 tap0"},
  };
  for (const Case& c : cases) {
    const std::int64_t snapshot = look(c.display, c.max_edge, true, c.region);
    const ClickCommand click{PixelTarget{c.x, c.y, snapshot}, Button::kLeft, 1, std::nullopt, {}};
    const Outcome outcome = desktop::click(context(), click, counting_pause());
    EXPECT_TRUE(outcome.ok()) << text(outcome);
    EXPECT_EQ(first_event(), c.event)
        << "display " << c.display << " at " << c.max_edge << ": " << c.x << "," << c.y;
  }
}

TEST_F(ScreenshotPixelsTest, ScrollAndDragConvertAsClickDoes) {
  std::int64_t snapshot = look(2, 640);
  ScrollCommand scroll{PixelTarget{100, 50, snapshot}, 0, 3, std::nullopt, {}};
  EXPECT_EQ(text(desktop::scroll(context(), scroll, counting_pause())), "{}");
  EXPECT_EQ(first_event(), "5 1812,-50 b0 s0 tap0");

  snapshot = look(1, 640);
  const DragCommand drag{0, 0, 320, 208, std::nullopt, snapshot, {}};
  EXPECT_EQ(text(desktop::drag(context(), drag, counting_pause())), "{}");
  const std::vector<json::Object> posted = events();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(pointer_text(posted.front()), "5 0,0 b0 s0 tap0");
  EXPECT_EQ(pointer_text(posted.back()), "2 756,491 b0 s1 tap0");
}

TEST_F(ScreenshotPixelsTest, OnlyTheLatestStatesScreenshotCanBeNamed) {
  const std::int64_t older = look(1, 640);
  const std::int64_t latest = look(2, 640);
  const std::int64_t without = look(2, 640, false);
  const auto click_at = [&](std::int64_t snapshot) {
    return text(desktop::click(context(),
                               {PixelTarget{1, 1, snapshot}, Button::kLeft, 1, std::nullopt, {}},
                               counting_pause()));
  };
  EXPECT_EQ(click_at(older), "stale: Screenshot pixels belong to an older screen state");
  EXPECT_EQ(click_at(latest), "stale: Screenshot pixels belong to an older screen state");
  EXPECT_EQ(click_at(without), "not_found: That screen state has no screenshot");
  EXPECT_EQ(click_at(without + 1), "stale: Screenshot pixels belong to an older screen state");
  EXPECT_EQ(click_at(-1), "stale: Screenshot pixels belong to an older screen state");
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace ombrix::actions_test
