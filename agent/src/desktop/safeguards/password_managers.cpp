#include "desktop/safeguards/password_managers.h"

namespace ombrix::desktop {

void configure(AgentContext& context, const std::vector<std::string>& password_managers) {
  PasswordManagerSet replacement(password_managers.begin(), password_managers.end());
  context.password_managers = std::move(replacement);
}

bool is_password_manager(const AgentContext& context, std::string_view bundle_id) {
  return context.password_managers.find(bundle_id) != context.password_managers.end();
}

}  // namespace ombrix::desktop
