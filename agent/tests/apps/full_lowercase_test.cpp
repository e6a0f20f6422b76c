#include "desktop/apps/full_lowercase.h"

#include <gtest/gtest.h>

namespace ombrix::desktop {
namespace {

TEST(FullLowercase, FollowsUnicodeDefaultMapping) {
  struct Case {
    std::string_view text;
    std::string_view lower;
  };
  const Case cases[] = {
      {"Safari", "safari"},
      {"\xE2\x84\xAA", "k"},                       // Kelvin sign
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},  // ÉTÉ
      {"\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},    // ΟΣ ends in final sigma
      {"\xCE\xA3\xCE\x9F", "\xCF\x83\xCE\xBF"},    // ΣΟ starts with ordinary sigma
      {"I", "i"},                                  // no Turkish dotless i
      {"\xC4\xB0", "i\xCC\x87"},                   // İ grows to i + combining dot
      {"\xE2\x84\xAA\xE2\x84\xAA\xE2\x84\xAA", "kkk"},
      {"", ""},
      {"already lower 123", "already lower 123"},
      {"AB\xFF"
       "CD",
       "ab\xFF"
       "cd"},  // an ill-formed byte passes unchanged
      {"\xCE\x9F\xCE\xA3\xC0\xAF", "\xCE\xBF\xCF\x82\xC0\xAF"},  // so does an overlong form
      {"\xE2\x84", "\xE2\x84"},                                  // and a cut-off sequence
  };
  for (const Case& c : cases) EXPECT_EQ(full_lowercase(c.text), c.lower) << c.text;
}

TEST(FullLowercase, GrowsBeyondTheInputLength) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "\xC4\xB0";
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "i\xCC\x87";
  EXPECT_EQ(full_lowercase(text), expected);
}

}  // namespace
}  // namespace ombrix::desktop
