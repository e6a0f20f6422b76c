#include "desktop/input/pointer_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/input/post_event.h"
#include "event_text.h"
#include "sim_fixture.h"

namespace ombrix::actions_test {
namespace {

using desktop::click;
using desktop::drag;
using desktop::scroll;
using Lines = std::vector<std::string>;

class PointerActionsTest : public SimFixture {
 protected:
  Lines pointer_events() {
    Lines out;
    for (const json::Object& event : events()) {
      out.push_back(integer(event, "type") == 22 ? scroll_text(event) : pointer_text(event));
    }
    return out;
  }
  // One pause after each posted event, none elsewhere, and every event released.
  void expect_one_pause_per_event() {
    std::vector<std::size_t> expected;
    for (std::size_t i = 1; i <= records().size(); ++i) expected.push_back(i);
    EXPECT_EQ(pauses(), expected);
    EXPECT_EQ(mac_->live_events(), 0);
  }
};

TEST_F(PointerActionsTest, ClickSequences) {
  const WindowTarget browser{30, 300};
  struct Case {
    const char* name;
    ClickCommand command;
    std::string answer;
    Lines events;
  };
  const Case cases[] = {
      {"left",
       {PointTarget{1010, 20}, Button::kLeft, 1, std::nullopt, {}},
       R"({"at":{"x":1010,"y":20}})",
       {"5 1010,20 b0 s0 tap0", "1 1010,20 b0 s1 tap0", "2 1010,20 b0 s1 tap0"}},
      {"right, moved first with click state 0",
       {PointTarget{1010, 20}, Button::kRight, 1, std::nullopt, {}},
       R"({"at":{"x":1010,"y":20}})",
       {"5 1010,20 b1 s0 tap0", "3 1010,20 b1 s1 tap0", "4 1010,20 b1 s1 tap0"}},
      {"double",
       {PointTarget{1010, 20}, Button::kLeft, 2, std::nullopt, {}},
       R"({"at":{"x":1010,"y":20}})",
       {"5 1010,20 b0 s0 tap0", "1 1010,20 b0 s1 tap0", "2 1010,20 b0 s1 tap0",
        "1 1010,20 b0 s2 tap0", "2 1010,20 b0 s2 tap0"}},
      {"triple right",
       {PointTarget{1010, 20}, Button::kRight, 3, std::nullopt, {}},
       R"({"at":{"x":1010,"y":20}})",
       {"5 1010,20 b1 s0 tap0", "3 1010,20 b1 s1 tap0", "4 1010,20 b1 s1 tap0",
        "3 1010,20 b1 s2 tap0", "4 1010,20 b1 s2 tap0", "3 1010,20 b1 s3 tap0",
        "4 1010,20 b1 s3 tap0"}},
      {"background: no move, window fields, to the process",
       {PointTarget{1010, 20}, Button::kLeft, 2, browser, {}},
       R"({"at":{"x":1010,"y":20}})",
       {"1 1010,20 b0 s1 pid30 w300/300", "2 1010,20 b0 s1 pid30 w300/300",
        "1 1010,20 b0 s2 pid30 w300/300", "2 1010,20 b0 s2 pid30 w300/300"}},
      {"answer rounds half away from zero; the events keep the exact point",
       {PointTarget{10.5, -3.5}, Button::kLeft, 1, std::nullopt, {}},
       R"({"at":{"x":11,"y":-4}})",
       {"5 10.5,-3.5 b0 s0 tap0", "1 10.5,-3.5 b0 s1 tap0", "2 10.5,-3.5 b0 s1 tap0"}},
      {"a point outside every display is used unchanged",
       {PointTarget{-5000, 99999.25}, Button::kLeft, 1, std::nullopt, {}},
       R"({"at":{"x":-5000,"y":99999}})",
       {"5 -5000,99999.25 b0 s0 tap0", "1 -5000,99999.25 b0 s1 tap0",
        "2 -5000,99999.25 b0 s1 tap0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kBaseScene);
    EXPECT_EQ(text(click(context(), c.command, counting_pause())), c.answer);
    EXPECT_EQ(pointer_events(), c.events);
    expect_one_pause_per_event();
  }
}

TEST_F(PointerActionsTest, DragSequences) {
  struct Case {
    const char* name;
    DragCommand command;
    Lines events;
  };
  const Case cases[] = {
      {"foreground, twelve even steps",
       {0, 0, 120, 60, std::nullopt, std::nullopt, {}},
       {"5 0,0 b0 s0 tap0", "1 0,0 b0 s1 tap0", "6 10,5 b0 s1 tap0", "6 20,10 b0 s1 tap0",
        "6 30,15 b0 s1 tap0", "6 40,20 b0 s1 tap0", "6 50,25 b0 s1 tap0", "6 60,30 b0 s1 tap0",
        "6 70,35 b0 s1 tap0", "6 80,40 b0 s1 tap0", "6 90,45 b0 s1 tap0", "6 100,50 b0 s1 tap0",
        "6 110,55 b0 s1 tap0", "6 120,60 b0 s1 tap0", "2 120,60 b0 s1 tap0"}},
      {"background",
       {1100, 10, 1000, 10, WindowTarget{30, 300}, std::nullopt, {}},
       {"1 1100,10 b0 s1 pid30 w300/300", "6 1091.6666666666667,10 b0 s1 pid30 w300/300",
        "6 1083.3333333333333,10 b0 s1 pid30 w300/300", "6 1075,10 b0 s1 pid30 w300/300",
        "6 1066.6666666666667,10 b0 s1 pid30 w300/300",
        "6 1058.3333333333333,10 b0 s1 pid30 w300/300", "6 1050,10 b0 s1 pid30 w300/300",
        "6 1041.6666666666667,10 b0 s1 pid30 w300/300",
        "6 1033.3333333333333,10 b0 s1 pid30 w300/300", "6 1025,10 b0 s1 pid30 w300/300",
        "6 1016.6666666666666,10 b0 s1 pid30 w300/300",
        "6 1008.3333333333334,10 b0 s1 pid30 w300/300", "6 1000,10 b0 s1 pid30 w300/300",
        "2 1000,10 b0 s1 pid30 w300/300"}},
      {"equal start and end still take twelve steps",
       {7, 8, 7, 8, std::nullopt, std::nullopt, {}},
       {"5 7,8 b0 s0 tap0", "1 7,8 b0 s1 tap0", "6 7,8 b0 s1 tap0", "6 7,8 b0 s1 tap0",
        "6 7,8 b0 s1 tap0", "6 7,8 b0 s1 tap0", "6 7,8 b0 s1 tap0", "6 7,8 b0 s1 tap0",
        "6 7,8 b0 s1 tap0", "6 7,8 b0 s1 tap0", "6 7,8 b0 s1 tap0", "6 7,8 b0 s1 tap0",
        "6 7,8 b0 s1 tap0", "6 7,8 b0 s1 tap0", "2 7,8 b0 s1 tap0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kBaseScene);
    EXPECT_EQ(text(drag(context(), c.command, counting_pause())), "{}");
    EXPECT_EQ(pointer_events(), c.events);
    expect_one_pause_per_event();
  }
}

// k / 12 of the difference plus the start does not always land on the end
// exactly in binary floating point; the last step must.
TEST(DragStep, LastStepIsExactlyTheEndPoint) {
  const desktop::Point start{0.7, 100.1};
  const desktop::Point end{0.1, 0.7};
  // The cases that need it.
  ASSERT_NE(1.0 * (end.x - start.x) + start.x, end.x);
  ASSERT_NE(1.0 * (end.y - start.y) + start.y, end.y);
  const desktop::Point last = desktop::drag_step(start, end, desktop::DRAG_STEPS);
  EXPECT_EQ(last.x, end.x);
  EXPECT_EQ(last.y, end.y);
  EXPECT_EQ(desktop::drag_step(start, end, 6).x, 0.5 * (end.x - start.x) + start.x);
}

TEST_F(PointerActionsTest, ScrollSequences) {
  struct Case {
    const char* name;
    ScrollCommand command;
    Lines events;
  };
  const Case cases[] = {
      {"dy only",
       {PointTarget{1010, 20}, 0, 3, std::nullopt, {}},
       {"5 1010,20 b0 s0 tap0", "wheel 3,0,0 unit1 at 1010,20 tap0"}},
      {"both, signs unchanged",
       {PointTarget{1010.5, 20}, -7, -2, std::nullopt, {}},
       {"5 1010.5,20 b0 s0 tap0", "wheel -2,-7,0 unit1 at 1010.5,20 tap0"}},
      {"background: no move, located at the point",
       {PointTarget{1010, 20}, 4, 0, WindowTarget{30, 300}, {}},
       {"wheel 0,4,0 unit1 at 1010,20 pid30 w300/300"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kBaseScene);
    EXPECT_EQ(text(scroll(context(), c.command, counting_pause())), "{}");
    EXPECT_EQ(pointer_events(), c.events);
    expect_one_pause_per_event();
  }
}

// Middle clicks use the "other" button types; held modifiers ride on every event of the
// action, with the flags key gives them; a move posts one pointer move and nothing else.
TEST_F(PointerActionsTest, MiddleButtonModifiersAndHover) {
  const auto flagged = [&] {
    Lines out;
    for (const json::Object& event : events()) {
      out.push_back((integer(event, "type") == 22 ? scroll_text(event) : pointer_text(event)) +
                    " f" + std::to_string(integer(event, "flags")));
    }
    return out;
  };
  EXPECT_EQ(text(click(context(), {PointTarget{10, 20}, Button::kMiddle, 1, std::nullopt, {}},
                       counting_pause())),
            R"({"at":{"x":10,"y":20}})");
  EXPECT_EQ(flagged(),
            (Lines{"5 10,20 b2 s0 tap0 f0", "25 10,20 b2 s1 tap0 f0", "26 10,20 b2 s1 tap0 f0"}));

  load(kBaseScene);
  click(context(), {PointTarget{10, 20}, Button::kLeft, 1, std::nullopt, {"command", "shift"}},
        counting_pause());
  EXPECT_EQ(flagged(), (Lines{"5 10,20 b0 s0 tap0 f1179648", "1 10,20 b0 s1 tap0 f1179648",
                              "2 10,20 b0 s1 tap0 f1179648"}));

  load(kBaseScene);
  desktop::drag(context(), {0, 0, 12, 0, std::nullopt, std::nullopt, {"option"}}, counting_pause());
  const Lines dragged = flagged();
  ASSERT_EQ(dragged.size(), 15u);
  for (const std::string& line : dragged) EXPECT_TRUE(line.ends_with(" f524288")) << line;

  load(kBaseScene);
  scroll(context(), {PointTarget{10, 20}, 0, 2, std::nullopt, {"control"}}, counting_pause());
  EXPECT_EQ(flagged(),
            (Lines{"5 10,20 b0 s0 tap0 f262144", "wheel 2,0,0 unit1 at 10,20 tap0 f262144"}));

  load(kBaseScene);
  EXPECT_EQ(text(desktop::move(context(), {PointTarget{10.5, 20}}, counting_pause())),
            R"({"at":{"x":11,"y":20}})");
  EXPECT_EQ(flagged(), (Lines{"5 10.5,20 b0 s0 tap0 f0"}));
  expect_one_pause_per_event();
}

// A wrong modifier name is the request's fault: answered before the place is resolved or
// guarded, and nothing is posted.
TEST_F(PointerActionsTest, UnknownModifiersComeFirstAndPostNothing) {
  configure_vault();
  EXPECT_EQ(text(click(context(), {ElementTarget{1, 99}, Button::kLeft, 1, std::nullopt, {"cmd"}},
                       counting_pause())),
            "bad_request: Unknown modifier cmd");
  EXPECT_EQ(
      text(desktop::drag(context(), {600, 10, 0, 0, std::nullopt, std::nullopt, {"shift", "Alt"}},
                         counting_pause())),
      "bad_request: Unknown modifier Alt");
  EXPECT_EQ(text(desktop::move(context(), {PointTarget{600, 10}}, counting_pause())),
            "password_manager: Vault is a password manager");
  EXPECT_TRUE(records().empty());
}

// An event the window server could not create is left out: nothing is
// posted and there is no pause; the rest of the sequence goes on.
TEST_F(PointerActionsTest, SkippedEventsAreNeitherPostedNorPaused) {
  const desktop::EventPoster poster = desktop::poster_for(context(), counting_pause());
  for (const std::optional<WindowTarget>& background :
       {std::optional<WindowTarget>(), std::optional<WindowTarget>(WindowTarget{30, 300})}) {
    desktop::post_event(poster, desktop::EventHandle(), background);
    desktop::deliver_event(poster, desktop::EventHandle(), desktop::background_process(background));
  }
  EXPECT_TRUE(records().empty());
  EXPECT_TRUE(pauses().empty());
  EXPECT_EQ(mac_->live_events(), 0);
}

}  // namespace
}  // namespace ombrix::actions_test
