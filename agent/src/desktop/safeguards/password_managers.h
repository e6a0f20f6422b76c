#pragma once

// The password-manager set: replaced whole by `configure`, asked by every
// part that must keep away from password managers. Membership ignores ASCII
// letter case: bundle identifiers are case-insensitive to the platform (Launch
// Services finds an application by any spelling), so a host app that wrote an
// identifier by hand in another case must not leave that password manager open.

#include <string>
#include <string_view>
#include <vector>

#include "agent_context.h"

namespace ombrix::desktop {

// Replaces the set with the given identifiers; duplicates collapse.
void configure(AgentContext& context, const std::vector<std::string>& password_managers);
bool is_password_manager(const AgentContext& context, std::string_view bundle_id);

}  // namespace ombrix::desktop
