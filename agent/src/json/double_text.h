#pragma once

#include <optional>
#include <string_view>

namespace ombrix::json {

// The double nearest to a JSON number's text, ties to even, the same in every
// locale. The text must already follow the number grammar. A value too small for
// a double gives the nearest subnormal or a zero of its sign; one too large gives
// nothing.
std::optional<double> read_double(std::string_view number);

// read_double through strtod in the C locale, for standard libraries without
// floating-point from_chars. Declared here so that both ways are tested on every
// platform.
std::optional<double> read_double_c_locale(std::string_view number);

}  // namespace ombrix::json
