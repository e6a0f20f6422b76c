#pragma once

// The platform's values as the ports hand them out, keeping their kinds so that
// callers test a value's kind exactly as they would a type identifier on the
// Mac: strings, booleans, numbers, arrays, dictionaries, point and size values,
// accessibility elements, and anything else as an opaque "other". Values are
// plain copies; element handles inside them are owned references.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ports/handle.h"

namespace ombrix::desktop {

class PlatformValue;

// A number as the platform stores it: an integer or a floating-point value.
class Number {
 public:
  explicit Number(std::int64_t integer) : v_(integer) {}
  explicit Number(double real) : v_(real) {}

  bool is_integer() const { return std::holds_alternative<std::int64_t>(v_); }
  // The value as a signed 64-bit integer, or nothing when that loses
  // information (a fraction, NaN, or a value out of range).
  std::optional<std::int64_t> to_int64() const;
  double to_double() const;

  bool operator==(const Number&) const = default;

 private:
  std::variant<std::int64_t, double> v_;
};

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

// (x, y) is the top-left corner; y grows downwards. Screen rectangles are in global points.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
  // Whether `point` lies inside, the right and bottom edges left out as a pixel grid has them:
  // of two rectangles side by side, a point on their common edge is in one of them only.
  bool contains(Point point) const {
    return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
  }
};

using PlatformArray = std::vector<PlatformValue>;

// String-keyed dictionary in insertion order; a later set replaces the member.
class PlatformDictionary {
 public:
  using Entry = std::pair<std::string, PlatformValue>;

  void set(std::string key, PlatformValue value);
  // Null when absent.
  const PlatformValue* find(std::string_view key) const;
  std::size_t size() const;
  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;

  bool operator==(const PlatformDictionary&) const;

 private:
  std::vector<Entry> entries_;
};

// A value of a kind the agent never interprets (data, dates, URLs, null...).
struct OtherValue {
  std::string description;
  bool operator==(const OtherValue&) const = default;
};

class PlatformValue {
 public:
  enum class Kind {
    kString,
    kBoolean,
    kNumber,
    kArray,
    kDictionary,
    kPoint,
    kSize,
    kElement,
    kOther
  };

  PlatformValue(std::string s) : v_(std::move(s)) {}
  PlatformValue(const char* s) : v_(std::string(s)) {}
  PlatformValue(bool b) : v_(b) {}
  PlatformValue(Number n) : v_(n) {}
  PlatformValue(PlatformArray a) : v_(std::move(a)) {}
  PlatformValue(PlatformDictionary d) : v_(std::move(d)) {}
  PlatformValue(Point p) : v_(p) {}
  PlatformValue(Size s) : v_(s) {}
  PlatformValue(ElementHandle e) : v_(std::move(e)) {}
  PlatformValue(OtherValue o) : v_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }

  // Each accessor gives the value when it has that kind, else null.
  const std::string* string() const { return std::get_if<std::string>(&v_); }
  const bool* boolean() const { return std::get_if<bool>(&v_); }
  const Number* number() const { return std::get_if<Number>(&v_); }
  const PlatformArray* array() const { return std::get_if<PlatformArray>(&v_); }
  const PlatformDictionary* dictionary() const { return std::get_if<PlatformDictionary>(&v_); }
  const ElementHandle* element() const { return std::get_if<ElementHandle>(&v_); }
  // Reading a point or size value (AXValueGetValue): only a value of that kind gives one.
  std::optional<Point> point() const;
  std::optional<Size> size() const;

  bool operator==(const PlatformValue&) const;

 private:
  std::variant<std::string, bool, Number, PlatformArray, PlatformDictionary, Point, Size,
               ElementHandle, OtherValue>
      v_;
};

// Defined here because PlatformValue must be complete first.
inline std::size_t PlatformDictionary::size() const {
  return entries_.size();
}
inline std::vector<PlatformDictionary::Entry>::const_iterator PlatformDictionary::begin() const {
  return entries_.begin();
}
inline std::vector<PlatformDictionary::Entry>::const_iterator PlatformDictionary::end() const {
  return entries_.end();
}

}  // namespace ombrix::desktop
