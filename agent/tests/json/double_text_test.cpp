#include "json/double_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::json {
namespace {

// 2^1024 - 2^970, exactly halfway between the largest double and the first value
// past it.
constexpr std::string_view kOverflowHalfway =
    "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017"
    "977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273"
    "854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704"
    "342711559699508093042880177904174497792";

struct Case {
  std::string text;
  std::optional<double> value;  // nothing: out of range
};

std::vector<Case> hard_cases() {
  std::string below_overflow_halfway(kOverflowHalfway);
  below_overflow_halfway.back() = '1';
  return {
      {"0.1", 0x1.999999999999ap-4},
      {"1e23", 0x1.52d02c7e14af6p+76},
      {"123456789012345678901234567890", 0x1.8ee90ff6c373ep+96},
      {"-9223372036854775809", -0x1p+63},
      // Seventeen significant digits.
      {"0.30000000000000004", 0x1.3333333333334p-2},
      {"1.0000000000000002", 0x1.0000000000001p+0},
      {"8.988465674311579e307", 0x1.fffffffffffffp+1022},
      // Halfway between two doubles: ties go to the even one; a digit beyond decides.
      {"9007199254740993.0", 0x1p+53},
      {"9007199254740995.0", 0x1.0000000000002p+53},
      {"1.00000000000000011102230246251565404236316680908203125", 1.0},
      {"1.00000000000000011102230246251565404236316680908203125000000000000000001",
       0x1.0000000000001p+0},
      // Around the smallest normal and into the subnormals.
      {"2.2250738585072014e-308", DBL_MIN},
      {"2.2250738585072012e-308", DBL_MIN},
      {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
      {"4.9406564584124654e-324", 0x0.0000000000001p-1022},
      {"7e-324", 0x0.0000000000001p-1022},
      {"1.5e-323", 0x0.0000000000003p-1022},
      {"2.4703282292062328e-324", 0x0.0000000000001p-1022},
      // Underflow to a zero of the number's sign.
      {"2.4703282292062327e-324", 0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1e-99999", 0.0},
      {"-0.0", -0.0},
      {"0e99999", 0.0},
      // The largest double, and past it.
      {"1.7976931348623157e308", DBL_MAX},
      {"1.7976931348623158e308", DBL_MAX},
      {below_overflow_halfway + ".0", DBL_MAX},
      {std::string(kOverflowHalfway) + ".0", std::nullopt},
      {"1.7976931348623159e308", std::nullopt},
      {"-1e309", std::nullopt},
      {"1e99999", std::nullopt},
  };
}

// Bit patterns, so that -0 and +0 differ.
std::optional<std::uint64_t> bits(std::optional<double> value) {
  if (!value) return std::nullopt;
  return std::bit_cast<std::uint64_t>(*value);
}

TEST(ReadDouble, HardCasesGiveTheNearestDoubleBothWays) {
  for (const Case& c : hard_cases()) {
    EXPECT_EQ(bits(read_double(c.text)), bits(c.value)) << c.text;
    EXPECT_EQ(bits(read_double_c_locale(c.text)), bits(c.value)) << c.text;
  }
}

}  // namespace
}  // namespace ombrix::json
