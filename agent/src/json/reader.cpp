#include "json/reader.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "json/byte_scan.h"
#include "json/double_text.h"

namespace ombrix::json {

namespace {

bool is_json_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Recursive descent, bounded by kMaxDepth: deeper input is refused before the
// next level is entered, so the call depth never exceeds the limit.
class Parser {
 public:
  explicit Parser(std::string_view text)
      : p_(text.data()), begin_(text.data()), end_(p_ + text.size()) {}

  std::optional<Value> parse_document() {
    skip_space();
    Value v;
    if (!parse_value(v, 0)) return std::nullopt;
    skip_space();
    if (p_ != end_) return fail("trailing text after the value");
    return v;
  }

  ParseError error() const { return error_; }

 private:
  std::nullopt_t fail(const char* reason) {
    if (error_.reason.empty()) {
      error_.offset = static_cast<std::size_t>(p_ - begin_);
      error_.reason = reason;
    }
    return std::nullopt;
  }
  bool failed(const char* reason) {
    fail(reason);
    return false;
  }

  void skip_space() {
    while (p_ != end_ && is_json_space(*p_)) ++p_;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::memcmp(p_, word.data(), word.size()) != 0) {
      return failed("invalid literal");
    }
    p_ += word.size();
    return true;
  }

  bool parse_value(Value& out, int depth) {
    if (p_ == end_) return failed("unexpected end of text");
    switch (*p_) {
      case '{':
        return parse_object(out, depth + 1);
      case '[':
        return parse_array(out, depth + 1);
      case '"': {
        std::string s;
        if (!parse_string(s)) return false;
        out = Value(std::move(s));
        return true;
      }
      case 't':
        out = Value(true);
        return literal("true");
      case 'f':
        out = Value(false);
        return literal("false");
      case 'n':
        out = Value();
        return literal("null");
      default:
        return parse_number(out);
    }
  }

  bool parse_array(Value& out, int depth) {
    if (depth > kMaxDepth) return failed("nesting too deep");
    ++p_;  // '['
    Array items;
    skip_space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      out = Value(std::move(items));
      return true;
    }
    for (;;) {
      skip_space();
      Value item;
      if (!parse_value(item, depth)) return false;
      items.push_back(std::move(item));
      skip_space();
      if (p_ == end_) return failed("unterminated array");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        out = Value(std::move(items));
        return true;
      }
      return failed("expected ',' or ']'");
    }
  }

  bool parse_object(Value& out, int depth) {
    if (depth > kMaxDepth) return failed("nesting too deep");
    ++p_;  // '{'
    // Collected in arrival order and sorted once at the end (a repeated name keeps its last
    // value): inserting each member in place would make descending names quadratic.
    std::vector<Object::Member> members;
    skip_space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      out = Value(Object());
      return true;
    }
    for (;;) {
      skip_space();
      if (p_ == end_ || *p_ != '"') return failed("expected a member name");
      std::string name;
      if (!parse_string(name)) return false;
      skip_space();
      if (p_ == end_ || *p_ != ':') return failed("expected ':'");
      ++p_;
      skip_space();
      Value value;
      if (!parse_value(value, depth)) return false;
      members.emplace_back(std::move(name), std::move(value));
      skip_space();
      if (p_ == end_) return failed("unterminated object");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        out = Value(Object::from_members(std::move(members)));
        return true;
      }
      return failed("expected ',' or '}'");
    }
  }

  // Length of the valid UTF-8 sequence starting at p (a non-ASCII lead byte), or 0.
  static std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // UTF-16 surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
      return 0;
    }
    if (static_cast<std::size_t>(end - p) < len) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (std::size_t i = 2; i < len; ++i) {
      if ((p[i] & 0xC0) != 0x80) return 0;
    }
    return len;
  }

  static void append_utf8(std::string& s, std::uint32_t cp) {
    if (cp < 0x80) {
      s.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  bool hex4(std::uint32_t& out) {
    if (end_ - p_ < 4) return failed("truncated \\u escape");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = p_[i];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return failed("invalid \\u escape");
      }
    }
    p_ += 4;
    out = v;
    return true;
  }

  bool parse_escape(std::string& s) {
    ++p_;  // backslash
    if (p_ == end_) return failed("unterminated escape");
    const char c = *p_++;
    switch (c) {
      case '"':
        s.push_back('"');
        return true;
      case '\\':
        s.push_back('\\');
        return true;
      case '/':
        s.push_back('/');
        return true;
      case 'b':
        s.push_back('\b');
        return true;
      case 'f':
        s.push_back('\f');
        return true;
      case 'n':
        s.push_back('\n');
        return true;
      case 'r':
        s.push_back('\r');
        return true;
      case 't':
        s.push_back('\t');
        return true;
      case 'u':
        break;
      default:
        return failed("invalid escape");
    }
    std::uint32_t cp;
    if (!hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return failed("lone low surrogate");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      std::uint32_t low;
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return failed("lone high surrogate");
      p_ += 2;
      if (!hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return failed("lone high surrogate");
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(s, cp);
    return true;
  }

  bool parse_string(std::string& s) {
    ++p_;  // opening quote
    for (;;) {
      // Copy the longest run of plain ASCII in one go: long strings (Base64,
      // pasted text) are mostly that.
      const char* run = p_;
      p_ = detail::find_string_special(p_, end_, true);
      s.append(run, static_cast<std::size_t>(p_ - run));
      if (p_ == end_) return failed("unterminated string");
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c == '\\') {
        if (!parse_escape(s)) return false;
      } else if (c < 0x20) {
        return failed("control character in string");
      } else {
        const auto* u = reinterpret_cast<const unsigned char*>(p_);
        const std::size_t len =
            utf8_sequence_length(u, reinterpret_cast<const unsigned char*>(end_));
        if (len == 0) return failed("invalid UTF-8 in string");
        s.append(p_, len);
        p_ += len;
      }
    }
  }

  bool parse_number(Value& out) {
    const char* start = p_;
    bool negative = false;
    if (*p_ == '-') {
      negative = true;
      ++p_;
    }
    if (p_ == end_ || !is_digit(*p_)) return failed("invalid value");
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    bool integral = true;
    if (p_ != end_ && *p_ == '.') {
      integral = false;
      ++p_;
      if (p_ == end_ || !is_digit(*p_)) return failed("digit expected after '.'");
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !is_digit(*p_)) return failed("digit expected in exponent");
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    const char* stop = p_;

    if (integral) {
      if (!negative) {
        std::uint64_t u;
        if (std::from_chars(start, stop, u).ec == std::errc()) {
          out = Value(u);
          return true;
        }
      } else if (stop - start > 2 || start[1] != '0') {  // "-0" is a double
        std::int64_t i;
        if (std::from_chars(start, stop, i).ec == std::errc()) {
          out = Value(i);
          return true;
        }
      }
    }
    const std::optional<double> d =
        read_double(std::string_view(start, static_cast<std::size_t>(stop - start)));
    if (!d) return failed("number out of range");
    out = Value(*d);
    return true;
  }

  const char* p_;
  const char* begin_;
  const char* end_;
  ParseError error_;
};

}  // namespace

std::optional<Value> parse(std::string_view text, ParseError* error) {
  Parser parser(text);
  auto value = parser.parse_document();
  if (!value && error) *error = parser.error();
  return value;
}

}  // namespace ombrix::json
