#pragma once

#include "agent_context.h"
#include "desktop/input/event_pause.h"
#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix::desktop {

// Intermediate events of a drag; the last one lies on the end point.
inline constexpr int DRAG_STEPS = 12;

// Each handler checks its modifier names, resolves its place, runs the action guard and only then
// posts its events, so a refusal posts nothing; once posting starts it succeeds. `pause` runs after
// every posted event.
Outcome click(AgentContext& context, const ClickCommand& command,
              const EventPause& pause = real_event_pause());
Outcome drag(AgentContext& context, const DragCommand& command,
             const EventPause& pause = real_event_pause());
Outcome scroll(AgentContext& context, const ScrollCommand& command,
               const EventPause& pause = real_event_pause());
// Moves the pointer to the place (hover) and answers {"at"} as a click does.
Outcome move(AgentContext& context, const MoveCommand& command,
             const EventPause& pause = real_event_pause());

// Step k (1..DRAG_STEPS) of a drag from `start` to `end`: k / 12 of the way.
Point drag_step(Point start, Point end, int k);

}  // namespace ombrix::desktop
