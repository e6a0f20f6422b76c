#pragma once

#include <cstdint>
#include <optional>

#include "agent_context.h"
#include "desktop/input/event_pause.h"
#include "desktop/safeguards/person_activity.h"
#include "ports/handle.h"
#include "ports/platform_types.h"
#include "ports/window_server.h"
#include "protocol/command.h"

namespace ombrix::desktop {

// Everything that posting an event needs: the port, the agent's single event
// source, the pause after each event and the record of the agent's own events.
struct EventPoster {
  WindowServer& window_server;
  const EventSourceHandle& source;
  const EventPause& pause;
  PersonActivity& activity;
};

// The context's window server and event source with `pause`.
EventPoster poster_for(AgentContext& context, const EventPause& pause);

// The process a background target names, if any.
std::optional<Pid> background_process(const std::optional<WindowTarget>& background);

// Delivers `event` to `process` when given, otherwise at the HID tap, then
// pauses and releases it; gives what the platform says did not arrive. An empty
// event (its creation failed) is skipped without a pause.
Undelivered deliver_event(const EventPoster& poster, EventHandle event, std::optional<Pid> process);

// The one way a pointer or scroll event leaves the agent: with a background
// target the event names the target's window and goes to its process only.
void post_event(const EventPoster& poster, EventHandle event,
                const std::optional<WindowTarget>& background);

}  // namespace ombrix::desktop
