#include "desktop/state/wait_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "call_control.h"
#include "desktop/safeguards/password_managers.h"
#include "desktop/state/state_command.h"
#include "json/writer.h"
#include "json_text.h"
#include "simulated_agent.h"
#include "state_scene.h"

namespace ombrix::desktop {
namespace {

// The agent in process on the simulated Mac's manual clock: waits and slow calls move the
// clock forward instead of sleeping. Request 1 is a state, request 2 the wait.
struct WaitRun {
  explicit WaitRun(const std::string& extra, bool take_state = true)
      : agent(test::state_scene(extra)) {
    agent.mac().use_clock(clock);
    configure(agent.context(), {"com.pm"});
    if (take_state) {
      agent.mac().begin_request();
      StateCommand state;
      state.screenshot = false;
      EXPECT_TRUE(std::holds_alternative<json::Value>(run_state(agent.context(), state)));
    }
  }

  // `stop_at`: when the client asks the wait to stop, by the manual clock.
  std::string wait(const WaitCommand& request,
                   std::optional<std::chrono::milliseconds> stop_at = std::nullopt) {
    agent.mac().begin_request();
    control.begin(nullptr);
    agent.context().call_control = &control;
    const auto started = clock.now();
    const WaitClock wait_clock{[this, stop_at, started] {
                                 const auto now = clock.now();
                                 if (stop_at && now - started >= *stop_at) control.request_stop();
                                 return now;
                               },
                               [this](std::chrono::nanoseconds d) { clock.sleep_for(d); }};
    const Outcome outcome = run_wait(agent.context(), request, wait_clock);
    return test::text(outcome);
  }

  sim::ManualClock clock;
  test::SimulatedAgent agent;
  CallControl control;
};

WaitCommand waiting(WaitFor until, std::uint64_t timeout_ms = 2000, std::uint64_t stable_ms = 300) {
  WaitCommand command;
  command.until = until;
  command.timeout_ms = timeout_ms;
  command.stable_ms = stable_ms;
  return command;
}

// The editor's window retitled `ms` into the wait.
std::string retitled_at(int ms) {
  return R"({"during": 2, "atMs": )" + std::to_string(ms) +
         R"(, "element": {"id": "editor.window", "attributes": {"AXTitle": "Doc )" +
         std::to_string(ms) + R"("}}})";
}

TEST(WaitCommandTest, AnswersWhatHappenedAndWhen) {
  struct Case {
    const char* name;
    std::string changes;
    WaitCommand request;
    const char* answer;
  };
  const Case cases[] = {
      // Polls start every 100 ms: the change at 300 ms is seen by the poll at 300 ms.
      {"a change at 300 ms", retitled_at(300), waiting(WaitFor::kChange),
       R"({"changed":true,"elapsedMs":300})"},
      {"a change after the timeout", retitled_at(900), waiting(WaitFor::kChange, 500),
       R"({"changed":false,"elapsedMs":500})"},
      {"no change, no time", "", waiting(WaitFor::kChange, 0),
       R"({"changed":false,"elapsedMs":0})"},
      // The last poll comes at the timeout itself, not at the next 100 ms step past it.
      {"a timeout between two polls", "", waiting(WaitFor::kChange, 150),
       R"({"changed":false,"elapsedMs":150})"},
      // Compared with the screen state's own listing: a change made before the wait began is
      // a change, seen by the first poll.
      {"a change between the state and the wait",
       R"({"before": 2, "element": {"id": "editor.window", "attributes": {"AXTitle": "Doc 2"}}})",
       waiting(WaitFor::kChange), R"({"changed":true,"elapsedMs":0})"},
      {"the frontmost application changes", R"({"during": 2, "atMs": 150, "front": 20})",
       waiting(WaitFor::kChange), R"({"changed":true,"elapsedMs":200})"},
      // Changes at 100 and 250 ms, then quiet: stable 300 ms after the last one was seen.
      {"stable after two changes", retitled_at(100) + "," + retitled_at(250),
       waiting(WaitFor::kStable), R"({"changed":true,"elapsedMs":600})"},
      {"stable from the start", "", waiting(WaitFor::kStable),
       R"({"changed":false,"elapsedMs":300})"},
      {"never stable long enough", retitled_at(100) + "," + retitled_at(250),
       waiting(WaitFor::kStable, 400, 300), R"({"changed":true,"elapsedMs":400})"},
      {"a password manager comes to the front", R"({"during": 2, "atMs": 300, "front": 30})",
       waiting(WaitFor::kChange), "password_manager: Vault is a password manager"},
      {"the screen locks", R"({"during": 2, "atMs": 100, "locked": true})",
       waiting(WaitFor::kChange), "locked: This Mac is locked"},
  };
  for (const Case& c : cases) {
    WaitRun run(R"(, "changes": [)" + c.changes + "]");
    EXPECT_EQ(run.wait(c.request), c.answer) << c.name;
  }
}

TEST(WaitCommandTest, RefusesWhatStateWouldNotShowAndRequestsOutOfRange) {
  WaitRun password_manager(R"(, "frontmost": 30)");
  EXPECT_EQ(password_manager.wait(waiting(WaitFor::kChange)),
            "password_manager: Vault is a password manager");

  WaitRun locked(R"(, "changes": [{"before": 2, "locked": true}])");
  EXPECT_EQ(locked.wait(waiting(WaitFor::kChange)), "locked: This Mac is locked");

  WaitRun no_access(R"(, "permissions": {"accessibility": false, "screenRecording": true})");
  EXPECT_EQ(no_access.wait(waiting(WaitFor::kChange)),
            "accessibility_off: Accessibility permission is off");

  WaitRun run("");
  WaitCommand older = waiting(WaitFor::kChange);
  older.snapshot = 0;
  EXPECT_EQ(run.wait(older), "stale: Element numbers belong to an older screen state");
  older.snapshot = 1;
  EXPECT_EQ(run.wait(older), R"({"changed":false,"elapsedMs":2000})");
  // 30000 is the bound itself, allowed for either member.
  EXPECT_EQ(run.wait(waiting(WaitFor::kChange, 30'000)), R"({"changed":false,"elapsedMs":30000})");
  EXPECT_EQ(run.wait(waiting(WaitFor::kStable, 0, 30'000)), R"({"changed":false,"elapsedMs":0})");
  EXPECT_EQ(run.wait(waiting(WaitFor::kChange, 30'001)),
            "bad_request: timeoutMs and stableMs must be from 0 to 30000");
  EXPECT_EQ(run.wait(waiting(WaitFor::kStable, 100, 30'001)),
            "bad_request: timeoutMs and stableMs must be from 0 to 30000");
}

TEST(WaitCommandTest, AHungApplicationCostsAtMostOneWalkBudgetPerPoll) {
  // The editor's window never answers; without a state the first poll is the baseline.
  WaitRun run(
      R"(, "changes": [{"before": 1, "element": {"id": "editor.window", "axDelayMs": "never"}}])",
      false);
  const std::string answer = run.wait(waiting(WaitFor::kChange, 2000));
  ASSERT_EQ(answer.rfind(R"({"changed":false,"elapsedMs":)", 0), 0u) << answer;
  const long elapsed = std::stol(answer.substr(answer.rfind(':') + 1));
  EXPECT_GE(elapsed, 2000);
  EXPECT_LE(elapsed, 2000 + 2500);
}

TEST(WaitCommandTest, StopsBeforeItsNextPollAndWithinOneElementOfAWalk) {
  // Idle: the stop asked at 450 ms is seen as the sleep to the poll at 500 ms ends.
  WaitRun idle("");
  EXPECT_EQ(idle.wait(waiting(WaitFor::kChange, 8000), std::chrono::milliseconds(450)),
            "failed: Stopped after 500 of 8000 ms waited");
  // The stop ends only that wait: the next runs to its timeout.
  EXPECT_EQ(idle.wait(waiting(WaitFor::kChange, 300)), R"({"changed":false,"elapsedMs":300})");

  // Every accessibility call takes 400 ms, so one walk would take its whole 2.5 s budget; the
  // stop asked 1 s into the first ends it at the next element.
  WaitRun slow(R"(, "axLatencyMs": 400)");
  const std::string answer =
      slow.wait(waiting(WaitFor::kChange, 8000), std::chrono::milliseconds(1000));
  ASSERT_EQ(answer.rfind("failed: Stopped after ", 0), 0u) << answer;
  EXPECT_LE(std::stol(answer.substr(22)), 1000 + 400) << answer;
}

}  // namespace
}  // namespace ombrix::desktop
