#pragma once

// A command member in the words a model reads: the facts its schema description adds (bounds,
// default) and the check of an argument against it, answered in plain words ("`count` must be a
// whole number from 0 to 255, not 300") instead of the decoder's.

#include <optional>
#include <string>

#include "json/value.h"
#include "protocol/command_members.h"

namespace ombrix::mcp {

// The inclusive bounds a numeric member's value must keep: its kind's range where a double
// holds it exactly, narrowed by the member's own bounds.
struct MemberRange {
  std::optional<double> minimum;
  std::optional<double> maximum;
};
MemberRange member_range(const MemberDescription& member);

// "from 0 to 1, default 0.7", "greater than 0", "default \"left\"", or "" when there is nothing
// to add. `tool_default` replaces the member's default where a tool has its own.
std::string member_facts(const MemberDescription& member,
                         const std::optional<json::Value>& tool_default);

// What the member takes: "true or false", "a whole number from 0 to 255", "one of \"left\",
// \"right\"", ...
std::string member_expected(const MemberDescription& member);

// Why `value` does not fit `member`, or nothing when it does.
std::optional<std::string> argument_fault(const MemberDescription& member,
                                          const json::Value& value);

}  // namespace ombrix::mcp
