#include "json/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/reader.h"

namespace ombrix::json {
namespace {

struct DoubleCase {
  double value;
  const char* text;
};

TEST(FormatDoubleTest, ShortestRoundTripInTheProtocolsForm) {
  const DoubleCase cases[] = {
      {0.5, "0.5"},
      {2.0, "2.0"},
      {100.0, "100.0"},
      {12.0, "12.0"},
      {1234.5, "1234.5"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.5e20, "1.5e+20"},
      {1e-5, "0.00001"},
      {0.001234, "0.001234"},
      {1e-6, "1e-6"},
      {1.2345e-7, "1.2345e-7"},
      {123456789.125, "123456789.125"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {-1e300, "-1e+300"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {18446744073709551616.0, "1.8446744073709552e+19"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_double(c.value), c.text) << c.text;
}

TEST(WriteCompactTest, StringEscapes) {
  const std::string text =
      std::string("q\" b\\ t\t n\n r\r b\b f\f ") + '\x01' + " \x0b \x1f \x7f / \xC3\xA9" + '\0';
  EXPECT_EQ(
      to_compact_string(Value(text)),
      "\"q\\\" b\\\\ t\\t n\\n r\\r b\\b f\\f \\u0001 \\u000b \\u001f \x7f / \xC3\xA9\\u0000\"");
}

TEST(WriteCompactTest, LongStringsWithEscapesAtEveryAlignment) {
  // Long strings are scanned in blocks; an escape must be found in any lane of
  // any block, and bytes at or above 0x7F must pass unchanged.
  const std::pair<char, const char*> specials[] = {{'"', "\\\""},       {'\\', "\\\\"},
                                                   {'\x01', "\\u0001"}, {'\x1f', "\\u001f"},
                                                   {'\x7f', "\x7f"},    {'\xff', "\xff"}};
  for (const auto& [byte, escaped] : specials) {
    for (std::size_t at = 0; at < 150; ++at) {
      std::string s(150, ' ');
      s[at] = byte;
      const std::string expected = "\"" + s.substr(0, at) + escaped + s.substr(at + 1) + "\"";
      ASSERT_EQ(to_compact_string(Value(s)), expected) << int(byte) << " at " << at;
    }
  }
}

TEST(WriteCompactTest, EnvelopeShapes) {
  Object error;
  error.set("message", "Not a JSON object");
  error.set("code", "bad_request");
  Object envelope;
  envelope.set("ok", false);
  envelope.set("id", nullptr);
  envelope.set("error", std::move(error));
  EXPECT_EQ(
      to_compact_string(Value(std::move(envelope))),
      R"({"error":{"code":"bad_request","message":"Not a JSON object"},"id":null,"ok":false})");

  Array items{Value(1),    Value(-2),      Value(1.5),      Value(nullptr),
              Value(true), Value(Array{}), Value(Object{}), Value(std::nan(""))};
  EXPECT_EQ(to_compact_string(Value(std::move(items))), "[1,-2,1.5,null,true,[],{},null]");
}

TEST(WriteCompactTest, IdEchoRoundTrips) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.50", "1.5"},
      {"1e2", "100.0"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "1.8446744073709552e+19"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"-9223372036854775809", "-9.223372036854776e+18"},
      {"-0", "-0.0"},
      {"-0.0", "-0.0"},
      {"0", "0"},
      {"\"x\"", "\"x\""},
      {R"({"b":1,"a":2})", R"({"a":2,"b":1})"},
      {R"({"a":1,"a":2})", R"({"a":2})"},
      {R"("\u00e9\/\ud83d\ude00")", "\"\xC3\xA9/\xF0\x9F\x98\x80\""},
      {"[ 1 , { } , [ ] ]", "[1,{},[]]"},
  };
  for (const auto& [in, out] : cases) {
    auto v = parse(in);
    ASSERT_TRUE(v) << in;
    EXPECT_EQ(to_compact_string(*v), out) << in;
  }
}

class FailingSink : public Sink {
 public:
  explicit FailingSink(std::size_t budget) : budget_(budget) {}
  bool write(std::string_view bytes) override {
    if (bytes.size() > budget_) return false;
    budget_ -= bytes.size();
    return true;
  }

 private:
  std::size_t budget_;
};

TEST(WriteCompactTest, ReportsTheSinksFailureAndStops) {
  const Value v(Array{Value("abc"), Value(Object{})});
  const std::size_t full = to_compact_string(v).size();
  for (std::size_t budget = 0; budget < full; ++budget) {
    FailingSink sink(budget);
    EXPECT_FALSE(write_compact(v, sink)) << budget;
  }
  FailingSink enough(full);
  EXPECT_TRUE(write_compact(v, enough));
}

}  // namespace
}  // namespace ombrix::json
