#pragma once

// The `wait` command: polls the screen's digest (frontmost_walk.h) until it
// differs from the snapshot's, or until it has stopped changing, or until the
// time is up. It takes no new snapshot.
//
// Polls start at most every 100 ms: a poll is one walk of up to 300 elements, a
// few milliseconds against a responsive application, so ten a second notice a
// change within a tenth of a second. Where the application's notifications can
// be observed (wait_notices.h), it is walked only after one has arrived, or at
// the fallback interval, the stable moment and the timeout. Each poll is bounded like the state
// command's walk (1 s a call, 2.5 s a walk), so an application that hangs costs
// at most one walk budget per poll, and the answer comes at most one budget
// after the timeout.

#include <chrono>
#include <functional>

#include "agent_context.h"
#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix::desktop {

inline constexpr std::chrono::milliseconds kWaitPollInterval{100};
// A walk runs on the application's main thread: after one that took t, the next starts no
// sooner than this many t after it began, so a slow application spends at most a fifth of
// its time answering the wait.
inline constexpr int kWaitPollPerWalk = 5;
// Observing the application's notifications (wait_notices.h), a wait walks again when one has
// arrived (looking every poll interval), and otherwise this long after the last walk: for what
// no notification tells.
inline constexpr std::chrono::milliseconds kWaitFallbackInterval{1000};

// The time `wait` reads and sleeps on; tests pass one that moves without sleeping.
struct WaitClock {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::nanoseconds)> sleep_for;
};

// The steady clock, sleeping for real; a sleep ends early when `control` is asked to stop.
WaitClock real_wait_clock(CallControl* control);

// {"changed": boolean, "elapsedMs": n}. For "change", whether the screen came to differ from
// the snapshot's before the timeout; for "stable", whether the screen it settled on (or showed
// at the timeout) differs from the snapshot's. Asked to stop, it stops before its next poll, and
// within one element of a poll under way.
Outcome run_wait(AgentContext& context, const WaitCommand& request, const WaitClock& clock);
Outcome run_wait(AgentContext& context, const WaitCommand& request);

}  // namespace ombrix::desktop
