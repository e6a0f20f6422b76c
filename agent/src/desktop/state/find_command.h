#pragma once

#include "agent_context.h"
#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix::desktop {

// Walks the frontmost application afresh as `state` does, over every display, and lists only
// the elements the query matches, numbered from 1 into a new snapshot that every element
// action takes. Answers {"elements", "snapshot"} with "elementsTruncated" and "window" as
// `state` has them; refused as an action is (accessibility, lock, password manager in front).
Outcome run_find(AgentContext& context, const FindCommand& request);

}  // namespace ombrix::desktop
