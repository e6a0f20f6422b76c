#pragma once

// tools/call: the arguments become an agent request, which runs through the agent's own
// decoding, loop rules and dispatch; the outcome becomes a tool result.

#include <cstddef>
#include <span>
#include <string>
#include <variant>

#include "json/value.h"
#include "request_loop.h"

namespace ombrix::mcp {

// The largest tool result a popular desktop client accepts ("Maximum size is 1MB"), with room
// for the JSON-RPC envelope.
inline constexpr std::size_t kMaxResultBytes = 1'000'000;
// How far a screenshot is made smaller to keep a state result within kMaxResultBytes.
inline constexpr double kLowestQuality = 0.1;
inline constexpr double kSmallestEdge = 320.0;

struct ToolCallSettings {
  // The password managers in force, reported by the permissions tool.
  std::span<const std::string> password_managers;
  // Whether results carry structuredContent (protocol 2025-06-18 and later).
  bool structured_content = true;
};

// A call that was not made: answered as invalid params, nothing run.
struct InvalidArguments {
  std::string message;
  // The tool was named and given an object, but the tool refused the arguments in it (a name it
  // does not have, a value it cannot take): from protocol 2025-11-25 on a tool result with
  // isError, which the model reads and corrects.
  bool refused_by_tool = false;
};

// The CallToolResult, or why the call was not made. An agent error is a result with isError.
std::variant<json::Value, InvalidArguments> call_tool(const json::Value& params,
                                                      const Dispatch& dispatch,
                                                      const ToolCallSettings& settings);

}  // namespace ombrix::mcp
