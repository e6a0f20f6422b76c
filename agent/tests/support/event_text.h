#pragma once

// One-line descriptions of logged events, so that tests compare whole
// sequences as tables of short strings.

#include <cmath>
#include <cstdint>
#include <string>

#include "json/value.h"
#include "json/writer.h"

namespace ombrix::actions_test {

inline std::string number_text(const json::Value& value) {
  const double d = value.to_double();
  if (d == std::trunc(d) && std::fabs(d) < 1e15)
    return std::to_string(static_cast<std::int64_t>(d));
  return json::format_double(d);
}

inline std::int64_t integer(const json::Object& record, std::string_view name) {
  const json::Value* value = record.find(name);
  return value ? static_cast<std::int64_t>(value->to_double()) : 0;
}

// "tap0", "pid30", or "pid30 w300/300" when the window fields are set.
inline std::string destination(const json::Object& event) {
  std::string out = event.find("tap") ? "tap" + std::to_string(integer(event, "tap"))
                                      : "pid" + std::to_string(integer(event, "pid"));
  if (integer(event, "field91") != 0 || integer(event, "field92") != 0) {
    out += " w" + std::to_string(integer(event, "field91")) + "/" +
           std::to_string(integer(event, "field92"));
  }
  return out;
}

// "<type> <x>,<y> b<button> s<click state> <destination>"
inline std::string pointer_text(const json::Object& event) {
  return std::to_string(integer(event, "type")) + " " + number_text(*event.find("x")) + "," +
         number_text(*event.find("y")) + " b" + std::to_string(integer(event, "button")) + " s" +
         std::to_string(integer(event, "clickState")) + " " + destination(event);
}

// "wheel <wheel1>,<wheel2>,<wheel3> unit<unit> at <x>,<y> <destination>"
inline std::string scroll_text(const json::Object& event) {
  return "wheel " + std::to_string(integer(event, "wheel1")) + "," +
         std::to_string(integer(event, "wheel2")) + "," + std::to_string(integer(event, "wheel3")) +
         " unit" + std::to_string(integer(event, "unit")) + " at " + number_text(*event.find("x")) +
         "," + number_text(*event.find("y")) + " " + destination(event);
}

// "key <code> down|up f<flags hex> <destination>", or for typed text
// "text '<string>' down|up <destination>".
inline std::string key_text(const json::Object& event) {
  const std::string direction = event.find("keyDown")->as_bool() ? "down" : "up";
  const std::string& unicode = event.find("unicode")->as_string();
  if (!unicode.empty()) return "text '" + unicode + "' " + direction + " " + destination(event);
  char flags[24];
  std::snprintf(flags, sizeof flags, "%llx",
                static_cast<unsigned long long>(integer(event, "flags")));
  return "key " + std::to_string(integer(event, "keyCode")) + " " + direction + " f" + flags + " " +
         destination(event);
}

}  // namespace ombrix::actions_test
