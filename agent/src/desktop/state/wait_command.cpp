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
Result<std::uint64_t> poll(AgentContext& context, const WalkScope& scope, const WaitClock& clock) {
  if (auto refusal = guard_action(context, std::nullopt, std::nullopt)) return *refusal;
  const auto frontmost = frontmost_app(context.platform.workspace);
  if (!frontmost) return screen_digest(0, std::nullopt);
  std::vector<ElementHandle> references;
  const auto walk = walk_frontmost(
      context.platform.accessibility, frontmost->pid, context.tree_requests, scope.visible,
      scope.max_elements,
      asked_once_per_process([&](Pid owner) { return withholds_elements_of(context, owner); }),
      references, context.call_control, clock.now);
  return screen_digest(frontmost->pid, walk);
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
Result<bool> poll_for_match(AgentContext& context, const PreparedQuery& query,
                            const WaitClock& clock) {
  if (auto refusal = guard_action(context, std::nullopt, std::nullopt)) return *refusal;
  const auto frontmost = frontmost_app(context.platform.workspace);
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
  for (;;) {
    if (stop_requested(context)) return stopped();
    const steady_clock::time_point polled = clock.now();
    Result<bool> found = poll_for_match(context, query.value(), clock);
    if (!found.ok()) return std::move(found).error();
    // A walk cut short by a stop tells nothing about the screen.
    if (stop_requested(context)) return stopped();
    const steady_clock::time_point now = clock.now();
    if (found.value() == appear) return answer(member, true, now - start);
    if (now >= deadline) return answer(member, false, now - start);
    const steady_clock::time_point next = std::min(polled + kWaitPollInterval, deadline);
    if (next > now) clock.sleep_for(next - now);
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
  const auto stopped = [&] {
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start);
    return stopped_after(std::to_string(waited.count()) + " of " +
                         std::to_string(request.timeout_ms) + " ms waited");
  };
  for (;;) {
    if (stop_requested(context)) return stopped();
    const steady_clock::time_point polled = clock.now();
    auto digest = poll(context, scope, clock);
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
    const steady_clock::duration walked = now - polled;
    const steady_clock::time_point next = std::min(
        polled + std::max<steady_clock::duration>(kWaitPollInterval, kWaitPollPerWalk * walked),
        deadline);
    if (next > now) clock.sleep_for(next - now);
  }
}

}  // namespace ombrix::desktop
