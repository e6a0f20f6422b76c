#include "desktop/safeguards/give_way.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ports/window_server.h"

namespace ombrix::desktop {
namespace {

using std::chrono::steady_clock;

// How much later than the agent's own event its arrival may be seen.
constexpr std::chrono::milliseconds kOwnEventLatency{5};

// The person's last input, read now; updates what the context knows.
std::optional<steady_clock::time_point> person_last_input(AgentContext& context) {
  PersonActivity& activity = context.person_activity;
  WindowServer& window_server = context.platform.window_server;
  const std::optional<double> idle =
      window_server.seconds_since_last_event(kEventSourceStateHidSystem, kAnyInputEventType);
  if (!idle || !std::isfinite(*idle) || *idle < 0) return activity.person_last_input;
  const steady_clock::time_point now = steady_clock::now();
  const steady_clock::time_point last_input =
      now - std::chrono::duration_cast<steady_clock::duration>(
                std::chrono::duration<double>(std::min(*idle, 1e9)));
  // Where the agent's own events are left out, all input is the person's, also input that
  // came while the agent was posting.
  if (!window_server.idle_time_counts_own_events() || !activity.own_last_event ||
      last_input > *activity.own_last_event + kOwnEventLatency) {
    activity.person_last_input = last_input;
  }
  return activity.person_last_input;
}

}  // namespace

void begin_request(AgentContext& context) {
  context.person_activity.request_began = steady_clock::now();
}

std::optional<std::int64_t> seconds_since_person_input(AgentContext& context) {
  if (!context.person_activity.give_way) return std::nullopt;
  const std::optional<steady_clock::time_point> last = person_last_input(context);
  if (!last) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::seconds>(steady_clock::now() - *last).count();
}

std::optional<AgentError> refuse_while_person_acts(AgentContext& context) {
  if (!context.person_activity.give_way) return std::nullopt;
  const std::optional<steady_clock::time_point> last = person_last_input(context);
  if (!last || *last <= context.person_activity.request_began) return std::nullopt;
  return AgentError{ErrorCode::kPersonActive,
                    "The person is using the computer: stopped to give way"};
}

}  // namespace ombrix::desktop
