#pragma once

#include <cstdint>
#include <variant>

#include "agent_context.h"
#include "ports/handle.h"
#include "ports/platform_types.h"
#include "ports/platform_value.h"
#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix::desktop {

// Empties the context's snapshot, releasing every reference it holds, and starts the next
// one for the frontmost application's process (0 when none). Gives the new number.
std::uint64_t replace_snapshot(AgentContext& context, Pid frontmost_pid);
// The number the next replace_snapshot gives.
std::uint64_t next_snapshot_number(const AgentContext& context);

// The place a pointer action aims at: a point as given, a screenshot pixel converted to its
// point, or the centre of the element's frame read now from the live element.
Result<Point> resolve_point(AgentContext& context, const Target& target);

// The element an element action works on, borrowed from the snapshot (valid until the next
// state command), provided its application still runs.
Result<const ElementHandle*> resolve_element(AgentContext& context, std::int64_t element,
                                             std::int64_t snapshot);

}  // namespace ombrix::desktop
