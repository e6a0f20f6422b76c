#include "desktop/input/modifier_flags.h"

#include <optional>

#include "desktop/input/key_codes.h"

namespace ombrix::desktop {

Result<std::uint64_t> modifier_flags(const std::vector<std::string>& names) {
  std::uint64_t flags = 0;
  for (const std::string& name : names) {
    const std::optional<std::uint64_t> flag = modifier_flag_for(name);
    if (!flag) return AgentError{ErrorCode::kBadRequest, "Unknown modifier " + name};
    flags |= *flag;
  }
  return flags;
}

}  // namespace ombrix::desktop
