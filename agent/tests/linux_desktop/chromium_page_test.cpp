// The built agent against a Chromium page (event_page.html) on the headless
// desktop: the page's controls in the state, and clicks, typing, drags and
// wheel turns reaching the page, read back from the lines of text it writes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "desktop_harness.h"
#include "json/writer.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// The value of the page's text line that starts with `prefix`; empty when absent.
std::string page_line(const json::Value& state, std::string_view prefix) {
  for (const json::Value& element : elements_of(state)) {
    const std::string value = text_of(element);
    if (text(element, "role") == "StaticText" && value.starts_with(prefix)) return value;
  }
  return std::string();
}

struct ClickCounts {
  int go = -1;
  int details = -1;
};

// The page's line of click counts, as it writes it.
std::string clicks_line(ClickCounts clicks) {
  return "Clicks: Go " + std::to_string(clicks.go) + ", Details " + std::to_string(clicks.details);
}

// The click counts the page shows; -1 each when it shows none.
ClickCounts clicks_shown(const json::Value& state) {
  ClickCounts clicks;
  std::sscanf(page_line(state, "Clicks:").c_str(), "Clicks: Go %d, Details %d", &clicks.go,
              &clicks.details);
  return clicks;
}

// The page's line for a drag between two screen points.
std::string drag_line(double from_x, double from_y, double to_x, double to_y) {
  auto point = [](double x, double y) {
    return std::to_string(static_cast<long>(x)) + "," + std::to_string(static_cast<long>(y));
  };
  return "Drag: " + point(from_x, from_y) + " to " + point(to_x, to_y) + " moving";
}

double scroll_top_shown(const json::Value& state) {
  double top = -1;
  std::sscanf(page_line(state, "Scroll top:").c_str(), "Scroll top: %lf", &top);
  return top;
}

std::string point_member(std::string_view x_name, double x, std::string_view y_name, double y) {
  return ",\"" + std::string(x_name) + "\":" + std::to_string(static_cast<long>(x)) + ",\"" +
         std::string(y_name) + "\":" + std::to_string(static_cast<long>(y));
}

// A browser window showing the page at `position` with `size` ("x,y", "w,h").
// As root in a container the browser's sandbox cannot start; the page is local
// and the profile private, with nothing asked at first start.
std::vector<std::string> browser_arguments(const std::filesystem::path& profile,
                                           const std::string& position, const std::string& size) {
  return {"chromium",
          "--no-sandbox",
          "--user-data-dir=" + profile.string(),
          "--force-renderer-accessibility",
          "--no-first-run",
          "--no-default-browser-check",
          "--disable-gpu",
          "--ozone-platform=x11",
          "--password-store=basic",
          "--disable-background-networking",
          "--disable-component-update",
          "--disable-sync",
          "--disable-smooth-scrolling",
          "--window-position=" + position,
          "--window-size=" + size,
          std::string("--app=file://") + OMBRIX_EVENT_PAGE};
}

// One browser for the whole suite, as it takes seconds to start; each test
// reads the page's lines before acting, so the tests do not depend on order.
class ChromiumPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    profile_ = std::filesystem::temp_directory_path() /
               ("ombrix-chromium-profile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(profile_);
    browser_ = std::make_unique<LaunchedApp>(browser_arguments(profile_, "40,60", "800,500"));
  }
  static void TearDownTestSuite() {
    browser_.reset();
    std::filesystem::remove_all(profile_);
  }

  // The state once the page is in front with its controls readable.
  json::Value page_state() {
    std::optional<json::Value> state = agent_.state_when(
        [](const json::Value& shown) {
          const json::Array& windows = member(shown, "windows").as_array();
          return !windows.empty() && text(windows[0], "title") == "Event page" &&
                 find_element(shown, "Button", "Go") && find_element(shown, "Image", "Pad");
        },
        60s);
    if (!state) {
      ADD_FAILURE() << "the page never came up in front";
      return agent_.result(R"({"cmd":"state","screenshot":false})");
    }
    return *state;
  }

  // Input reaches the page after the agent answered: polls until `ready`, and
  // past the deadline gives the last state read for the test to check.
  json::Value state_when_ready(const std::function<bool(const json::Value&)>& ready) {
    std::optional<json::Value> state = agent_.state_when(ready);
    return state ? *state : agent_.result(R"({"cmd":"state","screenshot":false})");
  }

  static std::filesystem::path profile_;
  static std::unique_ptr<LaunchedApp> browser_;
  DesktopAgent agent_;
};

std::filesystem::path ChromiumPageTest::profile_;
std::unique_ptr<LaunchedApp> ChromiumPageTest::browser_;

TEST_F(ChromiumPageTest, StateListsThePageControlsInsideTheBrowserWindow) {
  const json::Value state = page_state();
  const json::Value& window = member(state, "windows").as_array()[0];
  EXPECT_EQ(number(member(state, "frontmost"), "pid"), number(window, "pid"));
  const json::Value& bounds = member(window, "bounds");
  for (auto [role, label] : {std::pair{"TextField", "Name"}, std::pair{"Button", "Go"},
                             std::pair{"Link", "Details"}, std::pair{"Image", "Pad"}}) {
    const std::optional<json::Value> element = find_element(state, role, label);
    ASSERT_TRUE(element) << role << " " << label;
    EXPECT_TRUE(inside(member(*element, "frame"), bounds)) << role << " " << label;
  }
  // Extents are the page's own sizes, one CSS pixel a point.
  const json::Value pad = member(*find_element(state, "Image", "Pad"), "frame");
  EXPECT_EQ(number(pad, "width"), 360);
  EXPECT_EQ(number(pad, "height"), 200);
}

// Clicks land by element number; presses run the element's default action (Chromium calls
// it "doDefault" on some elements).
TEST_F(ChromiumPageTest, ClicksAndPressesOnAButtonAndALinkReachThePage) {
  json::Value state = page_state();
  ClickCounts expected = clicks_shown(state);
  ASSERT_GE(expected.go, 0) << "no click counts on the page";
  struct Step {
    const char* cmd;
    const char* role;
    const char* label;
  };
  for (const Step& step : {Step{"click", "Button", "Go"}, Step{"click", "Link", "Details"},
                           Step{"press", "Button", "Go"}, Step{"press", "Link", "Details"}}) {
    const std::optional<json::Value> element = find_element(state, step.role, step.label);
    ASSERT_TRUE(element) << step.label;
    agent_.result(element_request(step.cmd, *element, state));
    (std::string_view(step.label) == "Go" ? expected.go : expected.details) += 1;
    state = state_when_ready([&](const json::Value& shown) {
      return page_line(shown, "Clicks:") == clicks_line(expected);
    });
    EXPECT_EQ(page_line(state, "Clicks:"), clicks_line(expected)) << step.cmd << " " << step.label;
  }
}

// The browser's file dialog is an X window of its process outside its accessibility tree: while
// it is in front the page behind it lists nothing, where every click would land on the dialog.
TEST_F(ChromiumPageTest, NothingBehindTheFileDialogIsListed) {
  json::Value state = page_state();
  const double browser = frontmost_pid(state);
  const std::optional<json::Value> chooser =
      find_element(state, "Button", "Attachment: No file chosen");
  ASSERT_TRUE(chooser) << json::to_compact_string(member(state, "elements"));
  agent_.result(element_request("click", *chooser, state));
  const std::optional<json::Value> dialog = agent_.state_when([&](const json::Value& shown) {
    const json::Array& windows = member(shown, "windows").as_array();
    return !windows.empty() && number(windows[0], "pid") == browser &&
           text(windows[0], "title") != "Event page";
  });
  ASSERT_TRUE(dialog) << "the file dialog did not open";
  const json::Value behind = agent_.result(R"({"cmd":"state","screenshot":false})");
  EXPECT_EQ(frontmost_pid(behind), browser);
  EXPECT_FALSE(find_element(behind, "Button", "Go")) << "the page behind the dialog is listed";
  EXPECT_EQ(text(behind, "window"), text(member(*dialog, "windows").as_array()[0], "title"))
      << "the state does not say the dialog is in front";
  agent_.result(R"({"cmd":"key","key":"escape"})");
  EXPECT_TRUE(agent_.state_when([](const json::Value& shown) {
    return find_element(shown, "Button", "Go").has_value();
  })) << "the page is not listed again once the dialog closed";
}

TEST_F(ChromiumPageTest, TypedTextReadsBackFromTheInput) {
  json::Value state = page_state();
  agent_.result(element_request("click", *find_element(state, "TextField", "Name"), state));
  // Selecting all first replaces whatever an earlier run left in the field.
  agent_.result(R"({"cmd":"key","key":"a","modifiers":["command"]})");
  const std::string typed = "Grüße, 日本語 ✓ 😀";
  agent_.result(R"({"cmd":"type","text":")" + typed + R"("})");
  state = state_when_ready([&](const json::Value& shown) {
    const std::optional<json::Value> field = find_element(shown, "TextField", "Name");
    return field && text_of(*field) == typed;
  });
  const std::optional<json::Value> field = find_element(state, "TextField", "Name");
  ASSERT_TRUE(field);
  EXPECT_EQ(text_of(*field), typed);
}

// Found by its words, the Go button takes a click by the find's number; a move over the pad is
// seen as a hover there without a press, and a middle click with shift held as exactly that.
TEST_F(ChromiumPageTest, FoundElementsHoverAndModifiedMiddleClicksReachThePage) {
  json::Value state = page_state();
  const ClickCounts before = clicks_shown(state);
  ASSERT_GE(before.go, 0) << "no click counts on the page";
  const json::Value found = agent_.result(R"({"cmd":"find","text":"GO","role":"button"})");
  const json::Array& matches = member(found, "elements").as_array();
  ASSERT_EQ(matches.size(), 1u) << json::to_compact_string(found);
  EXPECT_EQ(text(matches[0], "label"), "Go");
  agent_.result(R"({"cmd":"click","element":1,"snapshot":)" +
                json::to_compact_string(member(found, "snapshot")) + "}");
  state = state_when_ready(
      [&](const json::Value& shown) { return clicks_shown(shown).go == before.go + 1; });
  EXPECT_EQ(clicks_shown(state).go, before.go + 1);

  const json::Value pad = member(*find_element(state, "Image", "Pad"), "frame");
  const double x = number(pad, "x") + 77;
  const double y = number(pad, "y") + 55;
  const std::string place = point_member("x", x, "y", y);
  const std::string at =
      std::to_string(static_cast<long>(x)) + "," + std::to_string(static_cast<long>(y));
  agent_.result(R"({"cmd":"move")" + place + "}");
  state = state_when_ready([&](const json::Value& shown) {
    return page_line(shown, "Hover:") == "Hover: Pad at " + at;
  });
  EXPECT_EQ(page_line(state, "Hover:"), "Hover: Pad at " + at);
  const std::string pressed_before = page_line(state, "Press:");

  agent_.result(R"({"cmd":"click","button":"middle","modifiers":["shift"])" + place + "}");
  const std::string expected = "Press: button 1 shift at " + at;
  state = state_when_ready(
      [&](const json::Value& shown) { return page_line(shown, "Press:") == expected; });
  EXPECT_EQ(page_line(state, "Press:"), expected) << "before: " << pressed_before;
}

// A region is taken at the display's own pixels (one a point here) and lists only what lies on it.
TEST_F(ChromiumPageTest, ARegionShowsThePadAlone) {
  const json::Value state = page_state();
  const json::Value pad = member(*find_element(state, "Image", "Pad"), "frame");
  const json::Value closer =
      agent_.result(R"({"cmd":"state","maxEdge":4000,"region":{"x":)" +
                    json::to_compact_string(member(pad, "x")) + R"(,"y":)" +
                    json::to_compact_string(member(pad, "y")) + R"(,"width":360,"height":200}})");
  EXPECT_EQ(json::to_compact_string(member(closer, "region")), json::to_compact_string(pad));
  const json::Value& shot = member(closer, "screenshot");
  EXPECT_EQ(number(shot, "width"), 360);
  EXPECT_EQ(number(shot, "height"), 200);
  EXPECT_TRUE(find_element(closer, "Image", "Pad"));
  EXPECT_FALSE(find_element(closer, "Button", "Go"));
}

// The page reports the screen points of the press and the release: they must
// be the drag's own end points, with moves in between and the button held.
TEST_F(ChromiumPageTest, ADragPressesMovesAndReleasesAtItsEndPoints) {
  json::Value state = page_state();
  const json::Value pad = member(*find_element(state, "Image", "Pad"), "frame");
  const double from_x = number(pad, "x") + 30;
  const double from_y = number(pad, "y") + 40;
  const double to_x = number(pad, "x") + 250;
  const double to_y = number(pad, "y") + 150;
  agent_.result(R"({"cmd":"drag")" + point_member("fromX", from_x, "fromY", from_y) +
                point_member("toX", to_x, "toY", to_y) + "}");
  const std::string expected = drag_line(from_x, from_y, to_x, to_y);
  state = state_when_ready(
      [&](const json::Value& shown) { return page_line(shown, "Drag:") == expected; });
  EXPECT_EQ(page_line(state, "Drag:"), expected);
}

// Negative amounts scroll down, positive ones up (the Mac's convention); the
// elements' frames follow the content, and a line scrolled out of the list is
// no longer listed.
TEST_F(ChromiumPageTest, WheelTurnsScrollTheAreaUnderThePointerBothWays) {
  json::Value state = page_state();
  const double top_before = scroll_top_shown(state);
  ASSERT_GE(top_before, 0) << "no scroll position on the page";
  const json::Value fifth_line = *find_element(state, "StaticText", "Line 5");
  const double line_y_before = number(member(fifth_line, "frame"), "y") + top_before;

  agent_.result(element_request("scroll", fifth_line, state, R"(,"dy":-1)"));
  state = state_when_ready([&](const json::Value& shown) {
    const std::optional<json::Value> line = find_element(shown, "StaticText", "Line 5");
    const double top = scroll_top_shown(shown);
    return top > top_before && line &&
           std::abs(number(member(*line, "frame"), "y") + top - line_y_before) <= 1;
  });
  const double top_down = scroll_top_shown(state);
  EXPECT_GT(top_down, top_before);
  const std::optional<json::Value> moved = find_element(state, "StaticText", "Line 5");
  ASSERT_TRUE(moved);
  EXPECT_NEAR(number(member(*moved, "frame"), "y"), line_y_before - top_down, 1);
  // Lines are 40 pixels high.
  if (top_down >= 40) {
    EXPECT_FALSE(find_element(state, "StaticText", "Line 1"));
  }

  // Back up past the top, at a point in the list rather than an element.
  const json::Value list_frame = member(*find_element(state, "Row", ""), "frame");
  const double inside_x = number(list_frame, "x") + 10;
  const double inside_y = line_y_before + 10;
  agent_.result(R"({"cmd":"scroll")" + point_member("x", inside_x, "y", inside_y) + R"(,"dy":20})");
  state = state_when_ready([](const json::Value& shown) { return scroll_top_shown(shown) == 0; });
  EXPECT_EQ(scroll_top_shown(state), 0);
}

// Input for one process reaches the page by itself while another application
// is in front: pointer events at their own points, with the button held
// through a drag, and keys with their modifiers.
TEST_F(ChromiumPageTest, BackgroundInputReachesThePageBehindAnotherWindow) {
  json::Value state = page_state();
  const ClickCounts before = clicks_shown(state);
  ASSERT_GE(before.go, 0) << "no click counts on the page";
  const double top_before = scroll_top_shown(state);
  const json::Value& window = member(state, "windows").as_array()[0];
  const std::string background = background_member(window);
  auto centre = [&](std::string_view role, std::string_view label) {
    const json::Value frame = member(*find_element(state, role, label), "frame");
    return point_member("x", number(frame, "x") + number(frame, "width") / 2, "y",
                        number(frame, "y") + number(frame, "height") / 2);
  };
  const json::Value pad = member(*find_element(state, "Image", "Pad"), "frame");
  const double from_x = number(pad, "x") + 20;
  const double from_y = number(pad, "y") + 20;
  const double to_x = number(pad, "x") + 120;
  const double to_y = number(pad, "y") + 70;
  const std::string typed = "Zoë Q ✓";
  {
    LaunchedApp front(
        {"yad", "--form", "--title=In front", "--geometry=300x200+900+60", "--field=Note"});
    ASSERT_TRUE(agent_.state_when([&](const json::Value& shown) {
      const json::Value* frontmost = shown.as_object().find("frontmost");
      return frontmost && frontmost->is_object() && number(*frontmost, "pid") == front.pid();
    })) << "the other window never came in front";
    agent_.result(R"({"cmd":"click")" + centre("Button", "Go") + background + "}");
    agent_.result(R"({"cmd":"click")" + centre("TextField", "Name") + background + "}");
    agent_.result(R"({"cmd":"key","key":"a","modifiers":["command"])" + background + "}");
    agent_.result(R"({"cmd":"type","text":")" + typed + "\"" + background + "}");
    agent_.result(R"({"cmd":"drag")" + point_member("fromX", from_x, "fromY", from_y) +
                  point_member("toX", to_x, "toY", to_y) + background + "}");
    agent_.result(R"({"cmd":"scroll")" + centre("StaticText", "Line 1") + R"(,"dy":-1)" +
                  background + "}");
  }

  // With the other window gone the page is in front again and readable.
  const std::string dragged = drag_line(from_x, from_y, to_x, to_y);
  state = state_when_ready([&](const json::Value& shown) {
    const std::optional<json::Value> field = find_element(shown, "TextField", "Name");
    return page_line(shown, "Clicks:") == clicks_line({before.go + 1, before.details}) && field &&
           text_of(*field) == typed && page_line(shown, "Drag:") == dragged &&
           scroll_top_shown(shown) > top_before;
  });
  EXPECT_EQ(page_line(state, "Clicks:"), clicks_line({before.go + 1, before.details}));
  const std::optional<json::Value> field = find_element(state, "TextField", "Name");
  ASSERT_TRUE(field);
  EXPECT_EQ(text_of(*field), typed);
  EXPECT_EQ(page_line(state, "Drag:"), dragged);
  EXPECT_GT(scroll_top_shown(state), top_before);
}

// A background pointer event names its window: with a second window of the
// browser in front of the page, covering it, clicks go to the named one behind.
TEST_F(ChromiumPageTest, BackgroundInputGoesToTheWindowItNames) {
  json::Value state = page_state();
  const ClickCounts before = clicks_shown(state);
  ASSERT_GE(before.go, 0) << "no click counts on the page";
  const json::Value page_window = member(state, "windows").as_array()[0];
  auto centre = [&](std::string_view label) {
    const json::Value frame = member(*find_element(state, "Button", label), "frame");
    return point_member("x", number(frame, "x") + number(frame, "width") / 2, "y",
                        number(frame, "y") + number(frame, "height") / 2);
  };
  const std::string go_centre = centre("Go");
  const std::string other_centre = centre("Other window");
  auto windows_of_browser = [&](const json::Value& shown) {
    std::size_t count = 0;
    for (const json::Value& window : member(shown, "windows").as_array()) {
      if (number(window, "pid") == number(page_window, "pid")) ++count;
    }
    return count;
  };

  agent_.result(element_request("click", *find_element(state, "Button", "Other window"), state));
  ASSERT_TRUE(agent_.state_when([&](const json::Value& shown) {
    return windows_of_browser(shown) == 2 &&
           number(member(shown, "windows").as_array()[0], "id") != number(page_window, "id");
  })) << "no second window in front";
  // The page's own button closes the other window again.
  agent_.result(R"({"cmd":"click")" + go_centre + background_member(page_window) + "}");
  agent_.result(R"({"cmd":"click")" + other_centre + background_member(page_window) + "}");

  state = state_when_ready([&](const json::Value& shown) {
    return windows_of_browser(shown) == 1 &&
           page_line(shown, "Clicks:") == clicks_line({before.go + 1, before.details});
  });
  EXPECT_EQ(windows_of_browser(state), 1U) << "the click to close went elsewhere";
  EXPECT_EQ(page_line(state, "Clicks:"), clicks_line({before.go + 1, before.details}));
}

}  // namespace
}  // namespace ombrix::test
