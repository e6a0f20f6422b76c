#pragma once

// The MCP tools: one per agent command that a model may run. `configure` is not among them;
// the password-manager set is fixed on the command line, where a client cannot change it.

#include <span>
#include <string>
#include <string_view>

#include "json/value.h"

namespace ombrix::mcp {

struct Tool {
  std::string_view name;  // the agent command it runs, spelt as on the line protocol
  std::string_view title;
  std::string description;  // some are composed at start-up
  bool read_only;
  json::Object input_schema;  // JSON Schema of the tool's arguments
};

// Every tool, in the order tools/list gives them.
std::span<const Tool> tools();

// The tool named exactly `name`, or null.
const Tool* find_tool(std::string_view name);

// One entry of tools/list: name, title, description, inputSchema and annotations.
json::Value tool_json(const Tool& tool);

}  // namespace ombrix::mcp
