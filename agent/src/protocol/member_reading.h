#pragma once

// How a member of each kind is read from its JSON value, with the line protocol's error texts.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/value.h"
#include "protocol/command.h"

namespace ombrix {

// The text of a member that did not decode, or nothing when it did.
using Fault = std::optional<std::string>;

Fault read(json::Value& value, bool& out);
Fault read(json::Value& value, double& out);
// Only numbers written without fraction or exponent count as integers; 1.0 is a wrong type.
Fault read(json::Value& value, std::int64_t& out);
Fault read(json::Value& value, std::int32_t& out);
Fault read(json::Value& value, std::uint32_t& out);
Fault read(json::Value& value, std::uint8_t& out);
Fault read(json::Value& value, std::uint64_t& out);
Fault read(json::Value& value, std::string& out);
Fault read(json::Value& value, std::vector<std::string>& out);
// "left", or {"left": null}.
Fault read(json::Value& value, Button& out);
Fault read(json::Value& value, WaitFor& out);
Fault read(json::Value& value, WindowAction& out);
// {"x", "y", "width", "height"}, all required.
Fault read(json::Value& value, RegionRect& out);
// {"pid": p, "windowId": w} or [p, w], elements decoded in that order.
Fault read(json::Value& value, WindowTarget& out);

// null is an absent member.
template <class T>
Fault read(json::Value& value, std::optional<T>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  T decoded{};
  if (Fault fault = read(value, decoded)) return fault;
  out = std::move(decoded);
  return {};
}

std::string missing_field(std::string_view name);

}  // namespace ombrix
