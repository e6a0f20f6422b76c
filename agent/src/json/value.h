#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ombrix::json {

class Value;

using Array = std::vector<Value>;

// Members are kept in ascending byte order of their names, one member per name,
// so that every object is written in the one order the protocol uses.
class Object {
 public:
  using Member = std::pair<std::string, Value>;
  using const_iterator = std::vector<Member>::const_iterator;

  Object() = default;
  // Takes members in any order in O(n log n); of members with equal names the last one stays.
  static Object from_members(std::vector<Member> members);

  // Stores `value` under `name`, replacing a present member.
  void set(std::string name, Value value);
  // Null when absent.
  const Value* find(std::string_view name) const;
  Value* find(std::string_view name);
  bool contains(std::string_view name) const;
  // True when a member was removed.
  bool erase(std::string_view name);
  // Room for `count` members, for builders that know their size.
  void reserve(std::size_t count);

  std::size_t size() const;
  bool empty() const;
  const_iterator begin() const;
  const_iterator end() const;

  bool operator==(const Object&) const;

 private:
  std::vector<Member> members_;
};

// A number to be written exactly as `text` (valid JSON number syntax), such as an id echoed
// as it was sent. Only ever written: the reader never makes one, and it is no is_number().
struct NumberText {
  std::string text;
  bool operator==(const NumberText&) const = default;
};

// A JSON value. Numbers are exactly one of: unsigned 64-bit, negative signed
// 64-bit, or double; a non-negative signed integer is stored as unsigned and a
// non-finite double as null.
class Value {
 public:
  enum class Kind {
    kNull,
    kBool,
    kUnsigned,
    kSigned,
    kDouble,
    kString,
    kArray,
    kObject,
    kNumberText
  };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T n)
      : v_(integer_alternative(n)) {}
  Value(double d);
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}
  Value(NumberText n) : v_(std::move(n)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::kNull; }
  bool is_bool() const { return kind() == Kind::kBool; }
  bool is_number() const {
    return kind() == Kind::kUnsigned || kind() == Kind::kSigned || kind() == Kind::kDouble;
  }
  bool is_integer() const { return kind() == Kind::kUnsigned || kind() == Kind::kSigned; }
  bool is_string() const { return kind() == Kind::kString; }
  bool is_array() const { return kind() == Kind::kArray; }
  bool is_object() const { return kind() == Kind::kObject; }
  bool is_number_text() const { return kind() == Kind::kNumberText; }

  // Accessors require the matching kind.
  bool as_bool() const { return std::get<bool>(v_); }
  std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(v_); }
  std::int64_t as_signed() const { return std::get<std::int64_t>(v_); }
  double as_double() const { return std::get<double>(v_); }
  // Any number converted to the nearest double.
  double to_double() const;
  const std::string& as_string() const { return std::get<std::string>(v_); }
  std::string& as_string() { return std::get<std::string>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  Array& as_array() { return std::get<Array>(v_); }
  const Object& as_object() const { return std::get<Object>(v_); }
  Object& as_object() { return std::get<Object>(v_); }
  const NumberText& as_number_text() const { return std::get<NumberText>(v_); }

  bool operator==(const Value&) const = default;

 private:
  using Storage = std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double,
                               std::string, Array, Object, NumberText>;

  // Negative integers are signed, all others unsigned. Initialised in place:
  // assigning over a default-constructed variant trips GCC's
  // maybe-uninitialized analysis at -O2.
  template <std::integral T>
  static Storage integer_alternative(T n) {
    if constexpr (std::is_signed_v<T>) {
      if (n < 0) return Storage(std::in_place_type<std::int64_t>, static_cast<std::int64_t>(n));
    }
    return Storage(std::in_place_type<std::uint64_t>, static_cast<std::uint64_t>(n));
  }

  Storage v_;
};

// Defined here because Value must be complete first.
inline bool Object::contains(std::string_view name) const {
  return find(name) != nullptr;
}
inline void Object::reserve(std::size_t count) {
  members_.reserve(count);
}
inline std::size_t Object::size() const {
  return members_.size();
}
inline bool Object::empty() const {
  return members_.empty();
}
inline Object::const_iterator Object::begin() const {
  return members_.begin();
}
inline Object::const_iterator Object::end() const {
  return members_.end();
}

}  // namespace ombrix::json
