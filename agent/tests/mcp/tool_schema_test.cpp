// What every tool's input schema tells a client, held against what the server does with the
// arguments, member by member, for every tool: a schema that says one thing while the decoding
// does another fails here, whichever tool or member it is.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"
#include "mcp/tool_call.h"
#include "mcp/tool_catalogue.h"
#include "tool_arguments.h"

namespace ombrix::mcp {
namespace {

// The command a call would run, or nothing when the arguments are refused.
std::optional<Command> decoded(const Tool& tool, const json::Object& arguments) {
  std::variant<Command, std::string> called = test::call(tool, arguments);
  if (auto* command = std::get_if<Command>(&called)) return *command;
  return std::nullopt;
}

json::Object with(json::Object arguments, const std::string& name, json::Value value) {
  arguments.set(name, std::move(value));
  return arguments;
}

json::Object without(json::Object arguments, const std::string& name) {
  arguments.erase(name);
  return arguments;
}

// The default a description states ("... Default 0.7." or "..., default \"left\"."), as JSON.
std::optional<json::Value> stated_default(const json::Object& schema) {
  const std::string& description = schema.find("description")->as_string();
  const std::size_t at = description.rfind("efault ");
  if (at == std::string::npos) return std::nullopt;
  std::string text = description.substr(at + 7);
  if (text.ends_with(".")) text.pop_back();
  return json::parse(text);
}

std::string label(const Tool& tool, std::string_view name, const json::Object& arguments) {
  return std::string(tool.name) + "." + std::string(name) + " " +
         json::to_compact_string(json::Value(arguments));
}

TEST(ToolSchema, EveryMemberOfEveryToolIsDecodedAsItsSchemaSays) {
  for (const Tool& tool : tools()) {
    const json::Object base = test::required_arguments(tool);
    const std::optional<Command> plain = decoded(tool, base);
    ASSERT_TRUE(plain) << label(tool, "", base);
    for (const auto& [name, value] : test::properties_of(tool)) {
      const json::Object& schema = value.as_object();
      const std::string& type = schema.find("type")->as_string();
      // Required: leaving it out is refused.
      if (test::is_required(tool, name)) {
        EXPECT_FALSE(decoded(tool, without(base, name))) << label(tool, name, base);
      }
      // Default: sending the stated default decodes as leaving the member out.
      if (std::optional<json::Value> stated = stated_default(schema)) {
        const json::Object explicit_default = with(without(base, name), name, *stated);
        EXPECT_EQ(decoded(tool, explicit_default), decoded(tool, without(base, name)))
            << label(tool, name, explicit_default);
      }
      // Kind: an allowed value is taken, one of another JSON type is refused.
      EXPECT_TRUE(decoded(tool, with(base, name, test::allowed_value(schema))))
          << label(tool, name, with(base, name, test::allowed_value(schema)));
      const json::Value wrong_type = type == "string" ? json::Value(5) : json::Value("5");
      EXPECT_FALSE(decoded(tool, with(base, name, wrong_type))) << label(tool, name, base);
      if (type == "integer") {
        EXPECT_FALSE(decoded(tool, with(base, name, 1.5))) << label(tool, name, base);
      }
      if (const json::Value* choices = schema.find("enum")) {
        for (const json::Value& choice : choices->as_array()) {
          EXPECT_TRUE(decoded(tool, with(base, name, choice))) << label(tool, name, base);
        }
        EXPECT_FALSE(decoded(tool, with(base, name, "none of them"))) << label(tool, name, base);
      }
      // Bounds: the bound itself is taken, the next value past it refused.
      const double step = type == "integer" ? 1 : 0.5;
      if (const json::Value* minimum = schema.find("minimum")) {
        EXPECT_TRUE(decoded(tool, with(base, name, *minimum))) << label(tool, name, base);
        const json::Value below =
            type == "integer" ? json::Value(static_cast<std::int64_t>(minimum->to_double()) - 1)
                              : json::Value(minimum->to_double() - step);
        EXPECT_FALSE(decoded(tool, with(base, name, below))) << label(tool, name, base);
      }
      if (const json::Value* maximum = schema.find("maximum")) {
        EXPECT_TRUE(decoded(tool, with(base, name, *maximum))) << label(tool, name, base);
        const json::Value past = type == "integer" ? json::Value(maximum->as_unsigned() + 1)
                                                   : json::Value(maximum->to_double() + step);
        EXPECT_FALSE(decoded(tool, with(base, name, past))) << label(tool, name, base);
      }
    }
  }
}

}  // namespace
}  // namespace ombrix::mcp
