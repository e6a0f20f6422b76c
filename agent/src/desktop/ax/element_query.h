#pragma once

// Which elements `find` lists and `wait` looks for, made ready for a walk: the text in full
// Unicode lowercase, the role as the accessibility role it names.

#include <optional>
#include <string>
#include <string_view>

#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix::desktop {

struct PreparedQuery {
  std::optional<std::string> lowered_text;
  std::optional<std::string_view> ax_role;
};

// bad_request "Unknown role " + the name as given when the role is not one `state` lists
// (names compare in any ASCII letter case, with or without the AX prefix).
Result<PreparedQuery> prepare_query(const ElementQuery& query);

// Whether an element with these texts (absent ones empty) is one the query asks for: its role
// is the query's, and its label, value or description contains the query's text in any case.
bool query_matches(const PreparedQuery& query, std::string_view ax_role, std::string_view label,
                   std::string_view value, std::string_view description);

}  // namespace ombrix::desktop
