#pragma once

#include <memory>
#include <string_view>

#include "programs/start/started_agent.h"

namespace ombrix::standin {

// Off a Mac: the native adapters over the stand-in of Apple's functions, which the simulated
// Mac answers, set up from the same environment as the simulated Mac. Finishing also checks
// that every platform reference the adapters received has been released (status 70 if not).
// Nothing, after a one-line diagnostic on standard error beginning with `program`, when the
// start fails.
std::unique_ptr<StartedAgent> start_native_over_standin(std::string_view program);

}  // namespace ombrix::standin
