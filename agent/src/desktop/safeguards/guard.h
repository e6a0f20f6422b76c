#pragma once

// The guard every input and element action runs before it touches the
// platform: accessibility permission (accessibility_access.h), then the screen lock, then the
// person at the computer when actions give way (give_way.h), then the
// target application (the given process, else the frontmost app), then the applications under the
// point when a point is given (point_owner.h). The first failing step gives the refusal the action
// answers with. A target process that no application answers for passes its step; what lies under
// a point is decided by the window server when the accessibility lookup cannot tell.

#include <optional>

#include "agent_context.h"
#include "ports/handle.h"
#include "ports/platform_types.h"
#include "ports/platform_value.h"
#include "protocol/agent_error.h"

namespace ombrix::desktop {

std::optional<AgentError> guard_action(AgentContext& context, std::optional<Point> point,
                                       std::optional<Pid> pid);

// The refusal when process `pid` is a password manager's (window_owner identifies it).
std::optional<AgentError> refuse_password_manager_process(AgentContext& context, Pid pid);

// Whether the elements of process `pid` are kept from the element list: it is a password
// manager's.
bool withholds_elements_of(AgentContext& context, Pid pid);

// The refusal for an element that belongs to a password manager's process, whichever tree it
// was reached through (a view one application shows inside another's window), or whose process
// cannot be read. Asking an element for its process is a local call on a Mac.
std::optional<AgentError> guard_element(AgentContext& context, const ElementHandle& element);

// The refusal for an application in the password-manager set ("<name> is a
// password manager"); also used by the commands that refuse without the guard.
AgentError password_manager_refusal(std::string_view name);

}  // namespace ombrix::desktop
