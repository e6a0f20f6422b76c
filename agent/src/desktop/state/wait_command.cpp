#include "desktop/state/wait_command.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "desktop/apps/running_app.h"
#include "desktop/ax/element_query.h"
#include "desktop/input/stop_points.h"
#include "desktop/safeguards/guard.h"
#include "desktop/state/frontmost_walk.h"
#include "desktop/state/wait_notices.h"
#include "desktop/windows/display_list.h"

namespace ombrix::desktop {
namespace {

using std::chrono::steady_clock;

// The area and limit of the walk to compare with: the snapshot's, or the main display's with
// the default limit when the snapshot listed nothing.
struct WalkScope {
  Rect visible;
  std::uint64_t max_elements = kDefaultMaxElements;
};

WalkScope scope_of(AgentContext& context) {
  const Snapshot& snapshot = context.snapshot;
  if (snapshot.digest) return {snapshot.walked_area, snapshot.walked_max_elements};
  WalkScope scope;
  for (const DisplayInfo& display : list_displays(context.platform.window_server)) {
    if (display.is_main) scope.visible = display.bounds;
  }
  return scope;
}

// The screen's digest now, or the guard's refusal (locked, permissions, password manager in
// front).
Result<std::uint64_t> poll(AgentContext& context, const WalkScope& scope, WaitNotices& notices,
                           const WaitClock& clock) {
  if (auto refusal = guard_action(context, std::nullopt, std::nullopt)) return *refusal;
  const auto frontmost = frontmost_app(context.platform.workspace);
  notices.walk_begins(frontmost ? frontmost->pid : 0);
  if (!frontmost) return screen_digest(0, std::nullopt);
  std::vector<ElementHandle> references;
  const auto walk = walk_frontmost(
      context.platform.accessibility, frontmost->pid, context.tree_requests, scope.visible,
      scope.max_elements,
      asked_once_per_process([&](Pid owner) { return withholds_elements_of(context, owner); }),
      references, context.call_control, clock.now);
  return screen_digest(frontmost->pid, walk);
}

// Whether the frontmost application is another than the one last walked.
bool front_changed(Workspace& workspace, const WaitNotices& notices) {
  const ApplicationHandle app = workspace.frontmost_application();
  return (app ? workspace.process_identifier(app) : 0) != notices.followed();
}

// Sleeps until the next walk after one that began at `began` and took `walked`: polling, as
// soon as the spacing allows; observing, at the first tick from then on at which a notification
// has arrived or another application is in front, else at the fallback or at `settled` (when the
// screen would count as stable), whichever is first. Never past the deadline, nor past a stop.
void sleep_until_next_walk(AgentContext& context, WaitNotices& notices, const WaitClock& clock,
                           steady_clock::time_point began, steady_clock::duration walked,
                           steady_clock::time_point settled, steady_clock::time_point deadline) {
  const steady_clock::time_point earliest =
      began + std::max<steady_clock::duration>(kWaitPollInterval, kWaitPollPerWalk * walked);
  const steady_clock::time_point latest =
      notices.observing() ? std::max(earliest, std::min(settled, began + kWaitFallbackInterval))
                          : earliest;
  const steady_clock::time_point limit = std::min(latest, deadline);
  for (;;) {
    const steady_clock::time_point now = clock.now();
    if (now >= limit || stop_requested(context)) return;
    if (now >= earliest &&
        (notices.arrived() || front_changed(context.platform.workspace, notices))) {
      return;
    }
    clock.sleep_for(std::min(std::max(earliest, now + kWaitPollInterval), limit) - now);
  }
}

json::Value answer(std::string_view member, bool value, steady_clock::duration elapsed) {
  json::Object result;
  result.set(std::string(member), value);
  result.set("elapsedMs",
             static_cast<std::uint64_t>(
                 std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  return result;
}

json::Value answer(bool changed, steady_clock::duration elapsed) {
  return answer("changed", changed, elapsed);
}

// Whether an element the query matches is on screen now, or the guard's refusal. One match
// ends the walk.
Result<bool> poll_for_match(AgentContext& context, const PreparedQuery& query, WaitNotices& notices,
                            const WaitClock& clock) {
  if (auto refusal = guard_action(context, std::nullopt, std::nullopt)) return *refusal;
  const auto frontmost = frontmost_app(context.platform.workspace);
  notices.walk_begins(frontmost ? frontmost->pid : 0);
  if (!frontmost) return false;
  std::vector<ElementHandle> references;
  const auto walk = walk_frontmost(
      context.platform.accessibility, frontmost->pid, context.tree_requests,
      displays_extent(context.platform.window_server), 1,
      [&](Pid owner) { return withholds_elements_of(context, owner); }, references,
      context.call_control, clock.now, &query);
  return walk && !walk->collection.elements.empty();
}

// Polls until an element matching the query is on screen (kAppear) or none is (kDisappear).
Outcome wait_for_element(AgentContext& context, const WaitCommand& request,
                         const WaitClock& clock) {
  if (!request.query.text && !request.query.role) {
    return AgentError{ErrorCode::kBadRequest, "text or role is required to wait for an element"};
  }
  Result<PreparedQuery> query = prepare_query(request.query);
  if (!query.ok()) return std::move(query).error();
  const bool appear = request.until == WaitFor::kAppear;
  const std::string_view member = appear ? "appeared" : "disappeared";
  const steady_clock::time_point start = clock.now();
  const steady_clock::time_point deadline = start + std::chrono::milliseconds(request.timeout_ms);
  const auto stopped = [&] {
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start);
    return stopped_after(std::to_string(waited.count()) + " of " +
                         std::to_string(request.timeout_ms) + " ms waited");
  };
  WaitNotices notices(context.platform.accessibility, clock.now,
                      [&] { return stop_requested(context); });
  for (;;) {
    if (stop_requested(context)) return stopped();
    const steady_clock::time_point polled = clock.now();
    Result<bool> found = poll_for_match(context, query.value(), notices, clock);
    if (!found.ok()) return std::move(found).error();
    // A walk cut short by a stop tells nothing about the screen.
    if (stop_requested(context)) return stopped();
    const steady_clock::time_point now = clock.now();
    if (found.value() == appear) return answer(member, true, now - start);
    if (now >= deadline) return answer(member, false, now - start);
    sleep_until_next_walk(context, notices, clock, polled, now - polled, deadline, deadline);
  }
}

}  // namespace

WaitClock real_wait_clock(CallControl* control) {
  return {[] { return steady_clock::now(); },
          [control](std::chrono::nanoseconds duration) {
            if (control != nullptr) {
              control->sleep_unless_stopped(duration);
            } else {
              std::this_thread::sleep_for(duration);
            }
          }};
}

Outcome run_wait(AgentContext& context, const WaitCommand& request) {
  return run_wait(context, request, real_wait_clock(context.call_control));
}

Outcome run_wait(AgentContext& context, const WaitCommand& request, const WaitClock& clock) {
  if (request.timeout_ms > kMaxWaitMs || request.stable_ms > kMaxWaitMs) {
    return AgentError{ErrorCode::kBadRequest,
                      "timeoutMs and stableMs must be from 0 to " + std::to_string(kMaxWaitMs)};
  }
  if (request.snapshot && (*request.snapshot < 0 || static_cast<std::uint64_t>(*request.snapshot) !=
                                                        context.snapshot.number)) {
    return AgentError{ErrorCode::kStale, "Element numbers belong to an older screen state"};
  }
  if (request.until == WaitFor::kAppear || request.until == WaitFor::kDisappear) {
    return wait_for_element(context, request, clock);
  }
  const steady_clock::time_point start = clock.now();
  const steady_clock::time_point deadline = start + std::chrono::milliseconds(request.timeout_ms);
  const std::chrono::milliseconds stable_for(request.stable_ms);
  const WalkScope scope = scope_of(context);

  std::optional<std::uint64_t> baseline = context.snapshot.digest;
  std::optional<std::uint64_t> current;
  steady_clock::time_point last_change = start;
  WaitNotices notices(context.platform.accessibility, clock.now,
                      [&] { return stop_requested(context); });
  const auto stopped = [&] {
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start);
    return stopped_after(std::to_string(waited.count()) + " of " +
                         std::to_string(request.timeout_ms) + " ms waited");
  };
  for (;;) {
    if (stop_requested(context)) return stopped();
    const steady_clock::time_point polled = clock.now();
    auto digest = poll(context, scope, notices, clock);
    if (!digest.ok()) return std::move(digest).error();
    // A walk cut short by a stop tells nothing about the screen.
    if (stop_requested(context)) return stopped();
    const std::uint64_t seen = digest.value();
    // Without a digest of its own the snapshot is compared from the first poll on.
    if (!baseline) baseline = seen;
    if (seen != current) {
      if (current) last_change = polled;
      current = seen;
    }
    const steady_clock::time_point now = clock.now();
    if (request.until == WaitFor::kChange && seen != *baseline) return answer(true, now - start);
    if (request.until == WaitFor::kStable && now - last_change >= stable_for) {
      return answer(seen != *baseline, now - start);
    }
    if (now >= deadline) return answer(seen != *baseline, now - start);
    const steady_clock::time_point settled =
        request.until == WaitFor::kStable ? last_change + stable_for : deadline;
    sleep_until_next_walk(context, notices, clock, polled, now - polled, settled, deadline);
  }
}

}  // namespace ombrix::desktop
