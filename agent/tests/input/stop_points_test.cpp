// Long input asked to stop from another thread (ombrix-mcp's cancellation): it stops between
// pieces of input, never inside one, and reports its progress on the way.
#include "desktop/input/stop_points.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "desktop/input/keyboard_actions.h"
#include "desktop/input/pointer_actions.h"
#include "event_text.h"
#include "sim_fixture.h"

namespace ombrix::actions_test {
namespace {

using Lines = std::vector<std::string>;
using Reports = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

class StopPointsTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    attach();
  }
  // The context of the scene loaded last watches `control_`, which reports into `reports_`.
  void attach() {
    control_.begin(
        [this](std::uint64_t done, std::uint64_t total) { reports_.emplace_back(done, total); });
    context().call_control = &control_;
    reports_.clear();
  }

  // A pause that asks for a stop once `events` events have been posted, as a cancellation
  // arriving then would.
  desktop::EventPause stop_after(std::size_t events) {
    return [this, events] {
      if (this->events().size() == events) control_.request_stop();
    };
  }
  Lines event_lines() {
    Lines out;
    for (const json::Object& event : events()) {
      out.push_back(integer(event, "type") == 10 || integer(event, "type") == 11
                        ? key_text(event)
                        : pointer_text(event));
    }
    return out;
  }

  CallControl control_;
  Reports reports_;
};

TEST_F(StopPointsTest, TypingStopsBetweenChunksAndReturnsNeverInsideOne) {
  const std::string forty(40, 'x');
  const std::string sixteen(16, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::size_t stop_after;
    std::string answer;
    Lines events;
    Reports reports;
  };
  const Case cases[] = {
      {"after the first chunk",
       forty,
       2,
       "failed: Stopped after 16 of 40 characters",
       {"text '" + sixteen + "' down tap0", "text '" + sixteen + "' up tap0"},
       {{16, 40}}},
      // Asked between a chunk's key down and key up: the key still comes up.
      {"inside a chunk",
       forty,
       1,
       "failed: Stopped after 16 of 40 characters",
       {"text '" + sixteen + "' down tap0", "text '" + sixteen + "' up tap0"},
       {{16, 40}}},
      {"before a Return",
       "ab\ncd",
       2,
       "failed: Stopped after 2 of 5 characters",
       {"text 'ab' down tap0", "text 'ab' up tap0"},
       {{2, 5}}},
      {"after a Return",
       "ab\ncd",
       4,
       "failed: Stopped after 3 of 5 characters",
       {"text 'ab' down tap0", "text 'ab' up tap0", "key 36 down f0 tap0", "key 36 up f0 tap0"},
       {{2, 5}, {3, 5}}},
      {"never asked",
       "ab\ncd",
       100,
       R"({"typed":5})",
       {"text 'ab' down tap0", "text 'ab' up tap0", "key 36 down f0 tap0", "key 36 up f0 tap0",
        "text 'cd' down tap0", "text 'cd' up tap0"},
       {{2, 5}, {3, 5}, {5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kBaseScene);
    attach();
    EXPECT_EQ(
        text(desktop::type(context(), TypeCommand{c.text, std::nullopt}, stop_after(c.stop_after))),
        c.answer);
    EXPECT_EQ(event_lines(), c.events);
    EXPECT_EQ(reports_, c.reports);
  }
}

TEST_F(StopPointsTest, ClicksStopBetweenClicksAndDragsBetweenSteps) {
  EXPECT_EQ(
      text(desktop::click(context(), {PointTarget{1010, 20}, Button::kLeft, 3, std::nullopt, {}},
                          stop_after(2))),
      "failed: Stopped after 1 of 3 clicks");
  EXPECT_EQ(event_lines(),
            (Lines{"5 1010,20 b0 s0 tap0", "1 1010,20 b0 s1 tap0", "2 1010,20 b0 s1 tap0"}));

  // Cut short, a drag lets go where it began: never a button left down, nor a drop where the
  // guard never looked.
  load(kBaseScene);
  attach();
  EXPECT_EQ(text(desktop::drag(context(), {0, 0, 120, 60, std::nullopt, std::nullopt, {}},
                               stop_after(3))),
            "failed: Stopped after 1 of 12 drag steps");
  const Lines dragged = event_lines();
  ASSERT_EQ(dragged.size(), 4u);
  EXPECT_EQ(dragged.back(), "2 0,0 b0 s1 tap0");
}

TEST_F(StopPointsTest, WithoutACallControlNothingStops) {
  context().call_control = nullptr;
  EXPECT_FALSE(desktop::stop_requested(context()));
  desktop::report_progress(context(), 1, 2);
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace ombrix::actions_test
