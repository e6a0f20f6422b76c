#pragma once

#include <string>
#include <string_view>

#include "json/value.h"

namespace ombrix {

// How a decoding error names a value it did not expect: "null", "boolean `true`",
// "integer `-1`", "floating point `1.5`", "string \"a\"", "sequence" or "map".
std::string unexpected_value_text(const json::Value& value);

// `text` between double quotes with backslash escapes for the quote, the backslash, tab,
// carriage return, line feed and NUL, and \u{hex} for other control characters,
// non-printable characters and grapheme extenders, so that an error shows what was sent.
std::string quote_for_error(std::string_view text);

}  // namespace ombrix
