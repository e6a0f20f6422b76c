#include "desktop/input/typing_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix::desktop {
namespace {

std::vector<std::size_t> chunk_sizes(std::string_view line) {
  const std::u16string units = to_utf16(line);
  std::vector<std::size_t> sizes;
  for (std::u16string_view chunk : utf16_chunks(units)) sizes.push_back(chunk.size());
  return sizes;
}

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(SplitLines, SplitsAtLineFeedsOnly) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(split_lines("ab\ncd"), (Lines{"ab", "cd"}));
  EXPECT_EQ(split_lines("\n"), (Lines{"", ""}));
  EXPECT_EQ(split_lines("a\n"), (Lines{"a", ""}));
  EXPECT_EQ(split_lines("a\r\nb"), (Lines{"a\r", "b"}));
  EXPECT_EQ(split_lines("\n\nx"), (Lines{"", "", "x"}));
  EXPECT_EQ(split_lines("single"), (Lines{"single"}));
}

TEST(Utf16Chunks, CutsSixteenUnitsAtATime) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  struct Case {
    std::string line;
    std::vector<std::size_t> sizes;
  };
  const Case cases[] = {
      {"ab", {2}},
      {repeat("x", 16), {16}},
      {repeat("x", 17), {16, 1}},
      {repeat("x", 40), {16, 16, 8}},
      {repeat(emoji, 20), {16, 16, 8}},
      {repeat("\xC3\xA9", 20), {16, 4}},  // two UTF-8 bytes, one unit each
      // A pair that would straddle a boundary moves whole into the next chunk.
      {"a" + repeat(emoji, 20), {15, 16, 10}},
      {repeat("x", 15) + emoji, {15, 2}},
      {repeat("x", 14) + emoji, {16}},
  };
  for (const Case& c : cases) EXPECT_EQ(chunk_sizes(c.line), c.sizes) << c.line;
}

TEST(Utf16Chunks, NoChunkCarriesHalfAPair) {
  const std::string text =
      "a" + repeat("\xF0\x9F\x98\x80", 9) + "b" + repeat("\xF0\x90\x8D\x88", 9);
  const std::u16string units = to_utf16(text);
  std::u16string joined;
  for (std::u16string_view chunk : utf16_chunks(units)) {
    ASSERT_FALSE(chunk.empty());
    EXPECT_FALSE(chunk.front() >= 0xDC00 && chunk.front() <= 0xDFFF);
    EXPECT_FALSE(chunk.back() >= 0xD800 && chunk.back() <= 0xDBFF);
    joined += chunk;
  }
  EXPECT_EQ(joined, units);
}

TEST(ToUtf16, EncodesEveryPlane) {
  EXPECT_EQ(to_utf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
            (std::u16string{u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(to_utf16(""), u"");
}

TEST(CountScalarValues, CountsCharactersNotBytesOrUnits) {
  EXPECT_EQ(count_scalar_values("ab\ncd"), 5u);
  EXPECT_EQ(count_scalar_values("\n"), 1u);
  EXPECT_EQ(count_scalar_values(repeat("\xF0\x9F\x98\x80", 20)), 20u);
  EXPECT_EQ(count_scalar_values("\xC3\xA9\xE2\x82\xAC"), 2u);
}

}  // namespace
}  // namespace ombrix::desktop
