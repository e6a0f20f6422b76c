#include "protocol/member_reading.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>

#include "protocol/command_fields.h"
#include "protocol/unexpected_value.h"

namespace ombrix {
namespace {

std::string invalid_type(const json::Value& value, std::string_view expected) {
  return "invalid type: " + unexpected_value_text(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const json::Value& value, std::string_view expected) {
  return "invalid value: " + unexpected_value_text(value) + ", expected " + std::string(expected);
}

template <std::integral Integer>
Fault read_integer(const json::Value& value, Integer& out) {
  const std::string_view expected = member_kind_text(fields::KindOf<Integer>::kind);
  if (value.kind() == json::Value::Kind::kUnsigned && std::in_range<Integer>(value.as_unsigned())) {
    out = static_cast<Integer>(value.as_unsigned());
    return {};
  }
  if (value.kind() == json::Value::Kind::kSigned && std::in_range<Integer>(value.as_signed())) {
    out = static_cast<Integer>(value.as_signed());
    return {};
  }
  if (value.is_integer()) return invalid_value(value, expected);
  return invalid_type(value, expected);
}

std::optional<Button> button_named(std::string_view name) {
  for (std::size_t index = 0; index < kButtonNames.size(); ++index) {
    if (kButtonNames[index] == name) return static_cast<Button>(index);
  }
  return std::nullopt;
}

// "unknown variant `x`, expected `a` or `b`", with "one of `a`, `b`, `c`" for more than two.
template <std::size_t count>
std::string unknown_variant(std::string_view name,
                            const std::array<std::string_view, count>& known) {
  std::string expected;
  for (std::size_t index = 0; index < count; ++index) {
    if (index > 0) expected += count == 2 ? " or " : ", ";
    expected += "`" + std::string(known[index]) + "`";
  }
  return "unknown variant `" + std::string(name) + "`, expected " + (count == 2 ? "" : "one of ") +
         expected;
}

std::string unknown_button(std::string_view name) {
  return unknown_variant(name, kButtonNames);
}

}  // namespace

std::string missing_field(std::string_view name) {
  return "missing field `" + std::string(name) + "`";
}

Fault read(json::Value& value, bool& out) {
  if (!value.is_bool()) return invalid_type(value, member_kind_text(MemberKind::kBoolean));
  out = value.as_bool();
  return {};
}

Fault read(json::Value& value, double& out) {
  if (!value.is_number()) return invalid_type(value, member_kind_text(MemberKind::kNumber));
  out = value.to_double();
  return {};
}

Fault read(json::Value& value, std::int64_t& out) {
  return read_integer(value, out);
}
Fault read(json::Value& value, std::int32_t& out) {
  return read_integer(value, out);
}
Fault read(json::Value& value, std::uint32_t& out) {
  return read_integer(value, out);
}
Fault read(json::Value& value, std::uint8_t& out) {
  return read_integer(value, out);
}
Fault read(json::Value& value, std::uint64_t& out) {
  return read_integer(value, out);
}

Fault read(json::Value& value, std::string& out) {
  if (!value.is_string()) return invalid_type(value, member_kind_text(MemberKind::kString));
  out = std::move(value.as_string());
  return {};
}

Fault read(json::Value& value, std::vector<std::string>& out) {
  if (!value.is_array()) return invalid_type(value, member_kind_text(MemberKind::kStrings));
  json::Array& items = value.as_array();
  out.clear();
  out.reserve(items.size());
  for (json::Value& item : items) {
    if (Fault fault = read(item, out.emplace_back())) return fault;
  }
  return {};
}

Fault read(json::Value& value, Button& out) {
  if (value.is_string()) {
    const std::optional<Button> button = button_named(value.as_string());
    if (!button) return unknown_button(value.as_string());
    out = *button;
    return {};
  }
  if (!value.is_object()) return invalid_type(value, "string or map");
  const json::Object& object = value.as_object();
  if (object.size() != 1) return invalid_value(value, "map with a single key");
  const auto& [name, payload] = *object.begin();
  const std::optional<Button> button = button_named(name);
  if (!button) return unknown_button(name);
  // A button carries no data, so only null is acceptable after its name.
  if (!payload.is_null()) return invalid_type(payload, "unit");
  out = *button;
  return {};
}

Fault read(json::Value& value, WaitFor& out) {
  if (!value.is_string()) return invalid_type(value, member_kind_text(MemberKind::kString));
  const std::string& name = value.as_string();
  for (std::size_t index = 0; index < kWaitForNames.size(); ++index) {
    if (kWaitForNames[index] == name) {
      out = static_cast<WaitFor>(index);
      return {};
    }
  }
  return unknown_variant(name, kWaitForNames);
}

Fault read(json::Value& value, WindowAction& out) {
  if (!value.is_string()) return invalid_type(value, member_kind_text(MemberKind::kString));
  const std::string& name = value.as_string();
  for (std::size_t index = 0; index < kWindowActionNames.size(); ++index) {
    if (kWindowActionNames[index] == name) {
      out = static_cast<WindowAction>(index);
      return {};
    }
  }
  return unknown_variant(name, kWindowActionNames);
}

Fault read(json::Value& value, RegionRect& out) {
  if (!value.is_object()) return invalid_type(value, member_kind_text(MemberKind::kRegion));
  return fields::decode_fields(value.as_object(), fields::kRegionFields, out, nullptr);
}

Fault read(json::Value& value, WindowTarget& out) {
  if (value.is_object()) {
    return fields::decode_fields(value.as_object(), fields::kWindowTargetFields, out, nullptr);
  }
  if (!value.is_array()) return invalid_type(value, "struct WindowTarget");
  json::Array& items = value.as_array();
  const std::string length = "invalid length " + std::to_string(items.size());
  const std::string too_short = length + ", expected struct WindowTarget with 2 elements";
  if (items.empty()) return too_short;
  if (Fault fault = read(items[0], out.pid)) return fault;
  if (items.size() < 2) return too_short;
  if (Fault fault = read(items[1], out.window_id)) return fault;
  if (items.size() > 2) return length + ", expected 2 elements in sequence";
  return {};
}

}  // namespace ombrix
