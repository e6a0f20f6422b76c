#include "audio_state.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <set>
#include <utility>

#include "json/reader.h"
#include "json/writer.h"

namespace ombrix::audio_sim {
namespace {

struct InvalidState {
  std::string message;
};

[[noreturn]] void invalid(const std::string& path, std::string_view expected) {
  throw InvalidState{path + " must be " + std::string(expected)};
}

const json::Object& object_at(const json::Value& value, const std::string& path,
                              std::initializer_list<std::string_view> known) {
  if (!value.is_object()) invalid(path, "an object");
  for (const auto& member : value.as_object()) {
    if (std::find(known.begin(), known.end(), member.first) == known.end()) {
      throw InvalidState{path + " has the unknown member \"" + member.first + "\""};
    }
  }
  return value.as_object();
}

const json::Array& array_member(const json::Object& object, std::string_view name,
                                const std::string& path) {
  static const json::Array kNone;
  const json::Value* value = object.find(name);
  if (value == nullptr) return kNone;
  if (!value->is_array()) invalid(path, "an array");
  return value->as_array();
}

std::uint32_t uint32_member(const json::Object& object, std::string_view name,
                            const std::string& path, std::uint32_t low, std::uint32_t fallback) {
  const json::Value* value = object.find(name);
  if (value == nullptr) return fallback;
  const auto high = std::numeric_limits<std::uint32_t>::max();
  if (value->kind() != json::Value::Kind::kUnsigned || value->as_unsigned() < low ||
      value->as_unsigned() > high) {
    invalid(path, "an integer from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return static_cast<std::uint32_t>(value->as_unsigned());
}

std::int32_t int32_member(const json::Object& object, std::string_view name,
                          const std::string& path) {
  const json::Value* value = object.find(name);
  if (value == nullptr) return 0;
  using Limits = std::numeric_limits<std::int32_t>;
  if (value->kind() == json::Value::Kind::kUnsigned && value->as_unsigned() <= Limits::max()) {
    return static_cast<std::int32_t>(value->as_unsigned());
  }
  if (value->kind() == json::Value::Kind::kSigned && value->as_signed() >= Limits::min()) {
    return static_cast<std::int32_t>(value->as_signed());
  }
  invalid(path, "a 32-bit signed integer");
}

bool bool_member(const json::Object& object, std::string_view name, const std::string& path,
                 bool fallback) {
  const json::Value* value = object.find(name);
  if (value == nullptr) return fallback;
  if (!value->is_bool()) invalid(path, "true or false");
  return value->as_bool();
}

std::optional<std::string> string_member(const json::Object& object, std::string_view name,
                                         const std::string& path) {
  const json::Value* value = object.find(name);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) invalid(path, "a string or null");
  return value->as_string();
}

AudioObjectPropertySelector selector_member(const json::Object& object, const std::string& path) {
  const json::Value* value = object.find("selector");
  if (value == nullptr || !value->is_string() || value->as_string().size() != 4) {
    invalid(path, "a four-character code such as \"uid \"");
  }
  const std::string& code = value->as_string();
  AudioObjectPropertySelector selector = 0;
  for (const char c : code) selector = selector << 8 | static_cast<unsigned char>(c);
  return selector;
}

std::optional<Call> call_member(const json::Object& object, const std::string& path) {
  const json::Value* value = object.find("call");
  if (value == nullptr) return std::nullopt;
  if (value->is_string()) {
    if (value->as_string() == "getSize") return Call::kGetSize;
    if (value->as_string() == "get") return Call::kGet;
    if (value->as_string() == "set") return Call::kSet;
  }
  invalid(path, "\"getSize\", \"get\" or \"set\"");
}

std::string item_path(std::string_view list, std::size_t index) {
  return std::string(list) + "[" + std::to_string(index) + "]";
}

// Object ids name one object each; 0 is no object and 1 the system object.
AudioObjectID new_id(const json::Object& object, const std::string& path,
                     std::set<AudioObjectID>& taken) {
  if (object.find("id") == nullptr) invalid(path + ".id", "present");
  const AudioObjectID id = uint32_member(object, "id", path + ".id", 2, 0);
  if (!taken.insert(id).second) {
    throw InvalidState{path + ".id repeats the object id " + std::to_string(id)};
  }
  return id;
}

// Calls `read` with each object of the array member `list` and its path.
template <typename Read>
void read_items(const json::Object& top, std::string_view list,
                std::initializer_list<std::string_view> known, Read read) {
  const json::Array& items = array_member(top, list, std::string(list));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string path = item_path(list, i);
    read(object_at(items[i], path, known), path);
  }
}

AudioState read_state(const json::Value& document) {
  const json::Object& top =
      object_at(document, "the state", {"defaultInput", "devices", "processes", "failures"});
  AudioState state;
  state.default_input = uint32_member(top, "defaultInput", "defaultInput", 0, kAudioObjectUnknown);
  std::set<AudioObjectID> taken;
  read_items(top, "devices", {"id", "uid", "name", "input"},
             [&](const json::Object& item, const std::string& path) {
               state.devices.push_back({new_id(item, path, taken),
                                        string_member(item, "uid", path + ".uid"),
                                        string_member(item, "name", path + ".name"),
                                        bool_member(item, "input", path + ".input", true)});
             });
  read_items(top, "processes", {"id", "pid", "bundle", "runningInput"},
             [&](const json::Object& item, const std::string& path) {
               state.processes.push_back(
                   {new_id(item, path, taken), int32_member(item, "pid", path + ".pid"),
                    string_member(item, "bundle", path + ".bundle"),
                    bool_member(item, "runningInput", path + ".runningInput", false)});
             });
  read_items(top, "failures", {"object", "selector", "call"},
             [&](const json::Object& item, const std::string& path) {
               if (item.find("object") == nullptr) invalid(path + ".object", "present");
               state.failures.push_back({uint32_member(item, "object", path + ".object", 1, 0),
                                         selector_member(item, path + ".selector"),
                                         call_member(item, path + ".call")});
             });
  return state;
}

}  // namespace

std::optional<StateDocument> parse_state(std::string_view text, std::string& error) {
  json::ParseError parse_error;
  std::optional<json::Value> document = json::parse(text, &parse_error);
  if (!document) {
    error = "not JSON at byte " + std::to_string(parse_error.offset) + ": " + parse_error.reason;
    return std::nullopt;
  }
  try {
    AudioState state = read_state(*document);
    return StateDocument{std::move(*document), std::move(state)};
  } catch (const InvalidState& invalid_state) {
    error = invalid_state.message;
    return std::nullopt;
  }
}

std::string state_text_with_default_input(json::Value document, AudioObjectID device) {
  document.as_object().set("defaultInput", json::Value(device));
  return json::to_compact_string(document) + "\n";
}

}  // namespace ombrix::audio_sim
