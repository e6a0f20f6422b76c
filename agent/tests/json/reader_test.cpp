#include "json/reader.h"

#include <gtest/gtest.h>

#include <string>

#include "json/writer.h"

namespace ombrix::json {
namespace {

TEST(ParseTest, NumberKinds) {
  struct Case {
    const char* text;
    Value::Kind kind;
  };
  const Case cases[] = {
      {"0", Value::Kind::kUnsigned},
      {"18446744073709551615", Value::Kind::kUnsigned},
      {"-1", Value::Kind::kSigned},
      {"-9223372036854775808", Value::Kind::kSigned},
      {"-0", Value::Kind::kDouble},
      {"1.0", Value::Kind::kDouble},
      {"1e3", Value::Kind::kDouble},
      {"18446744073709551616", Value::Kind::kDouble},
      {"-9223372036854775809", Value::Kind::kDouble},
      {"123e-10000000", Value::Kind::kDouble},  // underflow reads as zero
  };
  for (const auto& c : cases) {
    auto v = parse(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->kind(), c.kind) << c.text;
  }
  EXPECT_EQ(parse("0.1")->as_double(), 0.1);  // correctly rounded
  EXPECT_EQ(parse("2.2250738585072011e-308")->as_double(), 2.2250738585072011e-308);
}

TEST(ParseTest, RejectsWhatRfc8259Forbids) {
  const std::string cases[] = {
      "",
      " ",
      "{",
      "[1,]",
      "{\"a\":1,}",
      "01",
      "1.",
      ".5",
      "+1",
      "1e",
      "-",
      "NaN",
      "Infinity",
      "1e400",  // overflows the double range
      "-1e400",
      "'a'",
      "\"\t\"",       // raw control character
      "\"\\x\"",      // unknown escape
      "\"\\ud800\"",  // lone high surrogate
      "\"\\udc00\"",  // lone low surrogate
      "\"\\ud800\\u0041\"",
      "\"\xC0\xAF\"",          // overlong
      "\"\xED\xA0\x80\"",      // surrogate encoded in UTF-8
      "\"\xF4\x90\x80\x80\"",  // beyond U+10FFFF
      "\"\xC3\"",              // truncated sequence
      "\"\x80\"",              // lone continuation byte
      "\xEF\xBB\xBF{}",        // byte order mark
      "{} x",
      "\xC2\xA0{}",  // U+00A0 is not JSON white space
      "{\"a\" 1}",
      "{1:1}",
      "tru",
      "nulll",
  };
  for (const auto& text : cases) {
    ParseError error;
    EXPECT_FALSE(parse(text, &error)) << text;
    EXPECT_FALSE(error.reason.empty()) << text;
  }
}

TEST(ParseTest, AcceptsJsonWhiteSpaceAroundTheValue) {
  EXPECT_TRUE(parse(" \t\r\n{\"a\" : [ true , false , null ] }\r\n "));
}

std::string nested(std::size_t depth, char open, char close) {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(ParseTest, DepthLimitIs127Levels) {
  EXPECT_TRUE(parse(nested(127, '[', ']')));
  EXPECT_FALSE(parse(nested(128, '[', ']')));

  std::string objects;
  for (int i = 0; i < 127; ++i) objects += "{\"a\":";
  objects += "1" + std::string(127, '}');
  EXPECT_TRUE(parse(objects));
}

TEST(ParseTest, HugeNestingIsRefusedWithoutExhaustingTheStack) {
  EXPECT_FALSE(parse(std::string(1'000'000, '[')));
  std::string objects;
  while (objects.size() < 10'000'000) objects += "{\"a\":";
  EXPECT_FALSE(parse(objects));
}

TEST(ParseTest, ReportsTheOffsetOfTheFault) {
  ParseError error;
  EXPECT_FALSE(parse("[1, 2, x]", &error));
  EXPECT_EQ(error.offset, 7u);
}

TEST(ParseTest, NonAsciiAndInvalidBytesAreFoundAtEveryAlignment) {
  for (std::size_t at = 0; at < 150; ++at) {
    std::string body(150, 'a');
    body.replace(at, 1, "\xC3\xA9");
    auto v = parse("\"" + body + "\"");
    ASSERT_TRUE(v) << at;
    EXPECT_EQ(v->as_string(), body);

    std::string bad(150, 'a');
    bad[at] = '\xFF';
    EXPECT_FALSE(parse("\"" + bad + "\"")) << at;
    bad[at] = '\t';
    EXPECT_FALSE(parse("\"" + bad + "\"")) << at;
  }
}

TEST(ParseTest, ObjectsAreSortedAndARepeatedNameKeepsItsLastValue) {
  auto v = parse(R"({"z":1,"y":{"b":2,"a":3},"x":4,"y":5,"z":6})");
  ASSERT_TRUE(v);
  EXPECT_EQ(to_compact_string(*v), R"({"x":4,"y":5,"z":6})");
  EXPECT_EQ(to_compact_string(*parse(R"({"b":{"d":1,"c":2,"d":3},"a":[]})")),
            R"({"a":[],"b":{"c":2,"d":3}})");
}

TEST(ParseTest, LongStringsKeepEveryByte) {
  std::string text = "\"";
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    const char* piece = (i % 7 == 0) ? "\xE2\x82\xAC" : (i % 11 == 0) ? "\\n" : "abc";
    text += piece;
    expected += (i % 7 == 0) ? "\xE2\x82\xAC" : (i % 11 == 0) ? "\n" : "abc";
  }
  text += "\"";
  auto v = parse(text);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->as_string(), expected);
}

}  // namespace
}  // namespace ombrix::json
