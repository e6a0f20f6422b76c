#include "desktop/ax/element_query.h"

#include "desktop/apps/full_lowercase.h"
#include "desktop/ax/element_collection.h"

namespace ombrix::desktop {

Result<PreparedQuery> prepare_query(const ElementQuery& query) {
  PreparedQuery prepared;
  if (query.text) prepared.lowered_text = full_lowercase(*query.text);
  if (query.role) {
    prepared.ax_role = listed_ax_role(*query.role);
    if (!prepared.ax_role) return AgentError{ErrorCode::kBadRequest, "Unknown role " + *query.role};
  }
  return prepared;
}

bool query_matches(const PreparedQuery& query, std::string_view ax_role, std::string_view label,
                   std::string_view value, std::string_view description) {
  if (query.ax_role && *query.ax_role != ax_role) return false;
  if (!query.lowered_text) return true;
  const std::string_view text = *query.lowered_text;
  for (std::string_view candidate : {label, value, description}) {
    if (full_lowercase(candidate).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace ombrix::desktop
