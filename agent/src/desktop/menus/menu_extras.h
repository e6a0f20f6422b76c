#pragma once

#include "agent_context.h"
#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix::desktop {

// Without a path: every running application's menu-bar extras (the items of its
// AXExtrasMenuBar) as {"extras": [{"app", "description", "enabled", "frame", "title"}],
// "truncated"}, at most kMaxMenuEntries within the walk's time budget; a password manager's are
// never read. With a path: its first title names one extra (by title, else description, in any
// letter case; `bundleId` chooses among several), which is pressed, and the rest of the path
// inside its menu as `menu` does. A desktop whose applications have no such menu bar (every
// application answers that the attribute is not implemented) is refused as having none.
Outcome menu_extras(AgentContext& context, const MenuExtrasCommand& command);

}  // namespace ombrix::desktop
