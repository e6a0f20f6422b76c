#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/agent_error.h"

namespace ombrix::desktop {

// The event flags of modifier names as `key` takes them (exact, case-sensitive), or
// bad_request "Unknown modifier " + the first unknown name as given.
Result<std::uint64_t> modifier_flags(const std::vector<std::string>& names);

}  // namespace ombrix::desktop
