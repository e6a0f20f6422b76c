#include "json/double_text.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <version>

#if defined(__APPLE__)
#include <xlocale.h>
#endif

// libc++ before LLVM 20 has from_chars for integers only; the feature-test macro
// is set only where floating point is there too.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define OMBRIX_FLOAT_FROM_CHARS 1
#include <charconv>
#include <system_error>
#endif

namespace ombrix::json {

std::optional<double> read_double_c_locale(std::string_view number) {
  // strtod alone would read a comma as the decimal point under some user locales.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string terminated(number);
  const double value = strtod_l(terminated.c_str(), nullptr, c_locale);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<double> read_double(std::string_view number) {
#ifdef OMBRIX_FLOAT_FROM_CHARS
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc() && result.ptr == number.data() + number.size()) return value;
    // from_chars does not say which way it left the range; the C-locale reader
    // gives the subnormal or zero of an underflow and refuses an overflow.
#endif
  return read_double_c_locale(number);
}

}  // namespace ombrix::json
