#pragma once

// Whether input at a point could reach a password manager. The accessibility service names
// the process owning the element there, but it asks the application under the point, which
// may be hung, slow, or gone; and a lookup that gives nothing cannot mean "no password
// manager", as the set is a deny list. So when it gives nothing, runs out of time, or names a
// process that no application answers for, the window server's own list decides, which waits
// on no application: the windows under the point, front to back, down to the first normal
// window of an application the workspace identifies. Any of them owned by a password manager
// refuses, so an unidentified owner in front of a password manager's window refuses too.

#include <optional>

#include "agent_context.h"
#include "ports/platform_value.h"
#include "protocol/agent_error.h"

namespace ombrix::desktop {

// The refusal for input at `point`, or nothing when no password manager can be under it.
std::optional<AgentError> refuse_point_over_password_manager(AgentContext& context, Point point);

}  // namespace ombrix::desktop
