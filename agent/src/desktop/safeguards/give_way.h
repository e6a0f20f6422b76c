#pragma once

// Giving way to the person at the computer. Where the window server counts the agent's own
// events as input too (a Mac), an input is the person's only when it came later than the
// agent's last event (by more than the time an event takes to reach the HID system).

#include <cstdint>
#include <optional>

#include "agent_context.h"
#include "protocol/agent_error.h"

namespace ombrix::desktop {

// Marks the start of a request: input before it does not stop it.
void begin_request(AgentContext& context);

// The whole seconds since the person last used keyboard or pointer; nothing when give-way is
// off, the platform cannot tell, or every input seen so far was the agent's own.
std::optional<std::int64_t> seconds_since_person_input(AgentContext& context);

// The refusal when give-way is on and the person has used keyboard or pointer since the
// request began.
std::optional<AgentError> refuse_while_person_acts(AgentContext& context);

}  // namespace ombrix::desktop
