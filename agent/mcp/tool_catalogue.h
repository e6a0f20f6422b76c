#pragma once

// The MCP tools: each runs one agent command that a model may run. `configure` is not among them;
// the password-manager set is fixed on the command line, where a client cannot change it. The
// input schemas are written from the commands' member descriptions (protocol/command_members.h),
// so kinds, defaults, bounds and required members are those the agent decodes by.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.h"

namespace ombrix::mcp {

// The four tool annotations, each stated: clients that approve read-only tools without asking
// rely on them.
struct Hints {
  bool read_only = false;
  bool destructive = false;  // may destroy what it reaches (only meaningful when not read-only)
  bool idempotent = false;   // repeating the call with the same arguments changes nothing more
  bool open_world = true;    // reaches beyond the server: other apps, the Mac's screen and input
};

// A member of the tool's command offered to the model.
struct Argument {
  Argument(std::string_view member_name, std::string text, bool required_here = false,
           std::optional<json::Value> tool_default = std::nullopt,
           std::vector<std::string> items = {})
      : member(member_name),
        description(std::move(text)),
        required(required_here),
        default_value(std::move(tool_default)),
        item_choices(std::move(items)) {}

  std::string_view member;
  std::string description;  // what it means; kind, bounds and default are added from the member
  bool required = false;    // required by this tool although the command takes it absent
  std::optional<json::Value> default_value;  // the tool's own default, sent when it is absent
  std::vector<std::string> item_choices;     // the accepted items of a list of strings
};

struct Tool {
  Tool(std::string_view tool_name, std::string_view command_name, std::string_view tool_title,
       std::string text, Hints tool_hints, std::vector<Argument> offered = {},
       std::vector<std::string_view> not_offered = {})
      : name(tool_name),
        command(command_name),
        title(tool_title),
        description(std::move(text)),
        hints(tool_hints),
        arguments(std::move(offered)),
        withheld(std::move(not_offered)) {}

  std::string_view name;
  std::string_view command;  // the agent command it runs, spelt as on the line protocol
  std::string_view title;
  std::string description;  // some are composed at start-up
  Hints hints;
  std::vector<Argument> arguments;
  // Members of the command this tool does not offer (the other tool of a read/act pair does).
  std::vector<std::string_view> withheld;
  json::Object input_schema;  // JSON Schema of the arguments, written from the members
};

// Every tool, in the order tools/list gives them.
std::span<const Tool> tools();

// The tool named exactly `name`, or null.
const Tool* find_tool(std::string_view name);

// One entry of tools/list: name, title, description, inputSchema and annotations.
json::Value tool_json(const Tool& tool);

}  // namespace ombrix::mcp
