#include "protocol/unexpected_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace ombrix {
namespace {

struct QuoteCase {
  std::string text;
  std::string quoted;
};

// Names the case by its expected text, which is printable, so that test names stay the same
// from build to build.
void PrintTo(const QuoteCase& c, std::ostream* out) {
  *out << c.quoted;
}

class QuoteForError : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteForError, EscapesWhatCannotBeReadAsIs) {
  EXPECT_EQ(quote_for_error(GetParam().text), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, QuoteForError,
    testing::Values(
        QuoteCase{"", R"("")"}, QuoteCase{"yes", R"("yes")"}, QuoteCase{"a\"b\\c", R"("a\"b\\c")"},
        QuoteCase{std::string("\t\r\n\0", 4), R"("\t\r\n\0")"},
        // Other controls, including DEL and C1 controls, as \u{hex} without leading zeros.
        QuoteCase{"\x01\x1f\x7f\u0085\x0b\x08", R"("\u{1}\u{1f}\u{7f}\u{85}\u{b}\u{8}")"},
        // Combining marks stand out instead of merging with the character before them.
        QuoteCase{"e\u0301\uFE0F", R"("e\u{301}\u{fe0f}")"},
        // Separators other than the space, format characters, private use and unassigned.
        QuoteCase{"a b\u00A0\u2028\u2029\u3000", R"("a b\u{a0}\u{2028}\u{2029}\u{3000}")"},
        QuoteCase{"\u200B\u00AD\uE000\u0378", R"("\u{200b}\u{ad}\u{e000}\u{378}")"},
        // Printable text is kept as UTF-8, the single quote and solidus unescaped.
        QuoteCase{"é/'日本😀", "\"é/'日本😀\""}));

struct UnexpectedCase {
  json::Value value;
  std::string text;
};

void PrintTo(const UnexpectedCase& c, std::ostream* out) {
  *out << c.text;
}

class UnexpectedValueText : public testing::TestWithParam<UnexpectedCase> {};

TEST_P(UnexpectedValueText, NamesTheKindAndValue) {
  EXPECT_EQ(unexpected_value_text(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnexpectedValueText,
    testing::Values(
        UnexpectedCase{nullptr, "null"}, UnexpectedCase{true, "boolean `true`"},
        UnexpectedCase{false, "boolean `false`"}, UnexpectedCase{0, "integer `0`"},
        UnexpectedCase{std::numeric_limits<std::uint64_t>::max(), "integer `18446744073709551615`"},
        UnexpectedCase{std::numeric_limits<std::int64_t>::min(), "integer `-9223372036854775808`"},
        UnexpectedCase{5.0, "floating point `5.0`"}, UnexpectedCase{-0.0, "floating point `-0.0`"},
        UnexpectedCase{1.5e20, "floating point `1.5e+20`"},
        UnexpectedCase{"a\"", R"(string "a\"")"}, UnexpectedCase{json::Array{}, "sequence"},
        UnexpectedCase{json::Object{}, "map"}));

}  // namespace
}  // namespace ombrix
