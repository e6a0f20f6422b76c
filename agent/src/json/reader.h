#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.h"

namespace ombrix::json {

inline constexpr int kMaxDepth = 127;

struct ParseError {
  std::size_t offset = 0;  // byte offset of the first offending byte
  std::string reason;      // short English text, for diagnostics only
};

// Parses exactly one RFC 8259 value surrounded only by JSON white space, with at
// most kMaxDepth nested arrays and objects. Strings must be valid UTF-8 and no
// escape may produce a lone surrogate. Never recurses beyond kMaxDepth.
std::optional<Value> parse(std::string_view text, ParseError* error = nullptr);

}  // namespace ombrix::json
