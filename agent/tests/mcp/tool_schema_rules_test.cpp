// Every tool's schema against the model providers' documented rules for tool (function)
// declarations. Frameworks pass a server's schemas on to the provider more or less as they are,
// and one keyword a provider refuses makes it refuse every turn with the tools bound. Rules a
// provider applies always must hold as written; rules of a provider's opt-in strict mode, which
// clients meet by rewriting the schema (all members required, additionalProperties false,
// bounds dropped), must lose no meaning in that rewriting.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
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

constexpr std::string_view kGeminiSchema =
    "https://ai.google.dev/api/caching#Schema (the OpenAPI 3.0 subset; fields of "
    "google.ai.generativelanguage.v1beta.Schema)";
constexpr std::string_view kGeminiFunctions =
    "https://cloud.google.com/vertex-ai/docs/reference/rest/v1beta1/FunctionDeclaration "
    "(names; \"For function with no parameters, this can be left unset\"); Gemini refuses an "
    "OBJECT whose properties are empty (\"properties: should be non-empty for OBJECT type\")";
constexpr std::string_view kOpenAiStrict =
    "https://platform.openai.com/docs/guides/structured-outputs#supported-schemas (strict "
    "function calling: every property in required, optional ones as a union with null, "
    "additionalProperties false on every object, no default); function names "
    "^[a-zA-Z0-9_-]{1,64}$ (https://platform.openai.com/docs/api-reference/chat/create)";
constexpr std::string_view kAnthropicStrict =
    "https://platform.claude.com/docs/en/build-with-claude/structured-outputs/schema-rules "
    "(strict tool use: numerical constraints minimum, maximum, multipleOf and string constraints "
    "minLength, maxLength unsupported; additionalProperties must be false; no oneOf)";

// Each schema node of a tool's input schema, with its path.
void visit(const json::Object& node, const std::string& path,
           const std::function<void(const json::Object&, const std::string&)>& each) {
  each(node, path);
  if (const json::Value* properties = node.find("properties")) {
    for (const auto& [name, schema] : properties->as_object()) {
      visit(schema.as_object(), path + "." + name, each);
    }
  }
  if (const json::Value* items = node.find("items")) visit(items->as_object(), path + "[]", each);
}

using Faults = std::vector<std::string>;

Faults each_node(const Tool& tool,
                 const std::function<std::optional<std::string>(const json::Object&)>& check) {
  Faults faults;
  visit(tool.input_schema, std::string(tool.name), [&](const json::Object& node, const auto& path) {
    if (std::optional<std::string> fault = check(node)) faults.push_back(path + ": " + *fault);
  });
  return faults;
}

std::string number_text(const json::Value& number) {
  std::string text = json::to_compact_string(number);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

struct Rule {
  // Whether the rule reads the schema alone or asks the server what it makes of a call.
  bool asks_server = false;
  std::string_view provider;
  std::string_view source;
  std::string_view says;
  std::function<Faults(const Tool&)> faults;
};

const std::vector<Rule>& rules() {
  static const std::vector<Rule> kRules = {
      {false, "Gemini", kGeminiSchema,
       "only the Schema's own fields (no exclusiveMinimum, no "
       "additionalProperties, no $ref, oneOf, const)",
       [](const Tool& tool) {
         static const std::set<std::string> kFields = {
             "type",        "format",        "title",
             "description", "nullable",      "enum",
             "maxItems",    "minItems",      "properties",
             "required",    "minProperties", "maxProperties",
             "minLength",   "maxLength",     "pattern",
             "example",     "anyOf",         "propertyOrdering",
             "default",     "items",         "minimum",
             "maximum"};
         return each_node(tool, [](const json::Object& node) -> std::optional<std::string> {
           for (const auto& [keyword, value] : node) {
             if (!kFields.contains(keyword)) return "`" + keyword + "` is not a Schema field";
           }
           return std::nullopt;
         });
       }},
      {false, "Gemini", kGeminiSchema, "`type` is one type name, and `enum` is for strings only",
       [](const Tool& tool) {
         return each_node(tool, [](const json::Object& node) -> std::optional<std::string> {
           const json::Value* type = node.find("type");
           if (type == nullptr || !type->is_string()) return "no single `type`";
           if (node.contains("enum") && type->as_string() != "string")
             return "`enum` of non-strings";
           return std::nullopt;
         });
       }},
      {false, "Gemini", kGeminiFunctions, "an object's `properties`, when given, are not empty",
       [](const Tool& tool) {
         return each_node(tool, [](const json::Object& node) -> std::optional<std::string> {
           const json::Value* properties = node.find("properties");
           if (properties != nullptr && properties->as_object().empty()) return "empty properties";
           return std::nullopt;
         });
       }},
      {false, "Gemini", kGeminiFunctions,
       "parameter names start with a letter or an underscore, then letters, digits and "
       "underscores, at most 64",
       [](const Tool& tool) {
         static const std::regex kName("[A-Za-z_][A-Za-z0-9_]{0,63}");
         Faults faults;
         visit(tool.input_schema, std::string(tool.name), [&](const json::Object& node, auto&) {
           if (const json::Value* properties = node.find("properties")) {
             for (const auto& [name, schema] : properties->as_object()) {
               if (!std::regex_match(name, kName)) faults.push_back(name);
             }
           }
         });
         return faults;
       }},
      {false, "OpenAI", kOpenAiStrict, "tool names of letters, digits, _ and -, at most 64",
       [](const Tool& tool) {
         static const std::regex kName("[A-Za-z0-9_-]{1,64}");
         return std::regex_match(std::string(tool.name), kName) ? Faults{}
                                                                : Faults{std::string(tool.name)};
       }},
      {false, "OpenAI", kOpenAiStrict, "no `default` in strict mode",
       [](const Tool& tool) {
         return each_node(tool, [](const json::Object& node) -> std::optional<std::string> {
           if (node.contains("default")) return "`default`";
           return std::nullopt;
         });
       }},
      // Strict clients rewrite every optional member as required-or-null and send null for
      // each they leave out: the server must take that null as leaving it out.
      {true, "OpenAI", kOpenAiStrict, "every property required, optional ones nullable",
       [](const Tool& tool) {
         Faults faults;
         const json::Object least = test::required_arguments(tool);
         const json::Value* properties = tool.input_schema.find("properties");
         json::Object all_null = least;
         for (const auto& [name, schema] : properties ? properties->as_object() : json::Object{}) {
           if (!least.contains(name)) all_null.set(name, nullptr);
         }
         if (test::call(tool, all_null) != test::call(tool, least)) {
           faults.push_back(json::to_compact_string(json::Value(all_null)) +
                            " is not taken as leaving those out");
         }
         return faults;
       }},
      // additionalProperties false, which strict clients add, is what the server does anyway.
      {true, "OpenAI, Anthropic", kAnthropicStrict, "additionalProperties false on every object",
       [](const Tool& tool) {
         json::Object extra = test::required_arguments(tool);
         extra.set("notAnArgument", 1);
         const auto called = test::call(tool, extra);
         const auto* refused = std::get_if<std::string>(&called);
         if (refused != nullptr && refused->find("`notAnArgument`") != std::string::npos) {
           return Faults{};
         }
         return Faults{"an unknown argument is not refused by name"};
       }},
      // Strict clients drop minimum and maximum: the description must still say them, or the
      // server refuse a value past them in words that name the argument.
      {true, "Anthropic", kAnthropicStrict,
       "no minimum, maximum, minLength or maxLength in strict mode",
       [](const Tool& tool) {
         Faults faults;
         const json::Value* properties = tool.input_schema.find("properties");
         for (const auto& [name, value] : properties ? properties->as_object() : json::Object{}) {
           const json::Object& schema = value.as_object();
           const std::string& description = schema.find("description")->as_string();
           for (const auto& [keyword, step] : {std::pair{"minimum", -1}, std::pair{"maximum", 1}}) {
             const json::Value* bound = schema.find(keyword);
             if (bound == nullptr) continue;
             if (description.find(number_text(*bound)) != std::string::npos) continue;
             const double past = bound->to_double() + step;
             const auto called = test::call(tool, [&] {
               json::Object arguments = test::required_arguments(tool);
               arguments.set(name, past);
               return arguments;
             }());
             const auto* refused = std::get_if<std::string>(&called);
             if (refused == nullptr || refused->find("`" + name + "`") == std::string::npos) {
               faults.push_back(name + " " + keyword + " is neither said nor refused in words");
             }
           }
           if (schema.contains("minLength") || schema.contains("maxLength")) {
             faults.push_back(name + ": a length bound");
           }
         }
         return faults;
       }},
  };
  return kRules;
}

TEST(ToolSchemaRules, EveryToolKeepsEveryProvidersRules) {
  for (const Rule& rule : rules()) {
    for (const Tool& tool : tools()) {
      const Faults faults = rule.faults(tool);
      for (const std::string& fault : faults) {
        ADD_FAILURE() << rule.provider << " (" << rule.says << "; " << rule.source
                      << "): " << fault;
      }
    }
  }
}

// The rules catch what they are about: schemas as this server wrote them before.
TEST(ToolSchemaRules, TheRulesRefuseTheKeywordsProvidersRefuse) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"type":"object","properties":{"w":{"type":"number","exclusiveMinimum":0}}})",
       "exclusiveMinimum"},
      {R"({"type":"object","properties":{},"additionalProperties":false})", "additionalProperties"},
      {R"({"type":"object","properties":{}})", "empty properties"},
      {R"({"type":"object","properties":{"q":{"type":"number","default":0.7}}})", "`default`"},
      {R"({"type":"object","properties":{"q":{"type":["number","null"]}}})", "single `type`"},
  };
  for (const auto& [schema, fault] : cases) {
    Tool tool("probe", "apps", "Probe", "", {});
    tool.input_schema = json::parse(schema)->as_object();
    std::string found;
    for (const Rule& rule : rules()) {
      if (rule.asks_server) continue;  // the server knows no probe tool
      for (const std::string& each : rule.faults(tool)) found += each + "\n";
    }
    EXPECT_NE(found.find(fault), std::string::npos) << schema << "\n" << found;
  }
}

}  // namespace
}  // namespace ombrix::mcp
