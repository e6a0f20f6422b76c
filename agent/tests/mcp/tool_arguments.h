#pragma once

// Arguments for a tool as its input schema describes them, and what the server makes of them;
// shared by the tests that hold the schemas against the server.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/value.h"
#include "mcp/tool_call.h"
#include "mcp/tool_catalogue.h"
#include "recording_dispatch.h"

namespace ombrix::mcp::test {

inline const json::Object& properties_of(const Tool& tool) {
  static const json::Object kNone;
  const json::Value* properties = tool.input_schema.find("properties");
  return properties != nullptr ? properties->as_object() : kNone;
}

inline bool is_required(const Tool& tool, std::string_view name) {
  const json::Value* required = tool.input_schema.find("required");
  if (required == nullptr) return false;
  for (const json::Value& entry : required->as_array()) {
    if (entry.as_string() == name) return true;
  }
  return false;
}

// A value the schema allows for a property.
inline json::Value allowed_value(const json::Object& schema) {
  if (const json::Value* choices = schema.find("enum")) return choices->as_array().front();
  const std::string& type = schema.find("type")->as_string();
  if (type == "boolean") return true;
  if (type == "string") return "a";
  if (type == "array") {
    const json::Value* choices = schema.find("items")->as_object().find("enum");
    return json::Array{choices != nullptr ? choices->as_array().front() : json::Value("File")};
  }
  if (type == "object") {
    json::Object members;
    for (const auto& [name, member] : schema.find("properties")->as_object()) {
      members.set(name, allowed_value(member.as_object()));
    }
    return members;
  }
  if (const json::Value* minimum = schema.find("minimum")) {
    return type == "integer" ? json::Value(1) : *minimum;
  }
  return type == "integer" ? json::Value(1) : json::Value(1.5);
}

// The arguments the schema requires, with allowed values; click and scroll get a point.
inline json::Object required_arguments(const Tool& tool) {
  json::Object arguments;
  for (const auto& [name, schema] : properties_of(tool)) {
    if (is_required(tool, name)) arguments.set(name, allowed_value(schema.as_object()));
  }
  if (properties_of(tool).contains("x") && !properties_of(tool).contains("fromX")) {
    arguments.set("x", 10);
    arguments.set("y", 20);
  }
  return arguments;
}

// What a call with these arguments comes to: the command run, or why it was refused.
inline std::variant<Command, std::string> call(const Tool& tool, const json::Object& arguments) {
  RecordingDispatch handlers;
  json::Object params;
  params.set("name", tool.name);
  params.set("arguments", arguments);
  const std::vector<std::string> none;
  auto called = call_tool(json::Value(params), handlers.dispatch(), ToolCallSettings{none, true});
  if (auto* refused = std::get_if<InvalidArguments>(&called)) return refused->message;
  if (handlers.received.empty()) return std::string("refused by the agent");
  return handlers.received.front();
}

}  // namespace ombrix::mcp::test
