#pragma once

// Secure Event Input: while any process holds it (a focused password field, a terminal's
// secure keyboard entry), synthesized keystrokes do not arrive, and nothing tells the
// poster so. Keystrokes are refused while it is on, naming the process that holds it when
// the session dictionary names one.

#include <optional>

#include "agent_context.h"
#include "protocol/agent_error.h"

namespace ombrix::desktop {

// The refusal of keystrokes while secure input is on; nothing while it is off.
std::optional<AgentError> refuse_keystrokes_under_secure_input(AgentContext& context);

}  // namespace ombrix::desktop
