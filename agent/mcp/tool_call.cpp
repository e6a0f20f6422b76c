#include "mcp/tool_call.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "json/writer.h"
#include "mcp/member_words.h"
#include "mcp/tool_catalogue.h"
#include "protocol/command_members.h"
#include "protocol/decode_command.h"

namespace ombrix::mcp {
namespace {

json::Value text_block(std::string text) {
  json::Object block;
  block.set("type", "text");
  block.set("text", std::move(text));
  return block;
}

// A state result's screenshot travels as an image block; its size and type stay in the text.
std::optional<json::Value> take_image(json::Object& result) {
  json::Value* screenshot = result.find("screenshot");
  if (screenshot == nullptr || !screenshot->is_object()) return std::nullopt;
  json::Object& members = screenshot->as_object();
  json::Value* data = members.find("b64");
  const json::Value* mime_type = members.find("mimeType");
  if (data == nullptr || mime_type == nullptr) return std::nullopt;
  json::Object block;
  block.set("type", "image");
  block.set("data", std::move(*data));
  block.set("mimeType", *mime_type);
  members.erase("b64");
  return json::Value(std::move(block));
}

json::Value success(json::Value value, std::string_view tool, const ToolCallSettings& settings) {
  json::Object result;
  if (value.is_object()) {
    result = std::move(value.as_object());
  } else {
    result.set("result", std::move(value));
  }
  if (tool == "permissions") {
    json::Array names(settings.password_managers.begin(), settings.password_managers.end());
    result.set("passwordManagers", std::move(names));
  }
  json::Array content;
  std::optional<json::Value> image = take_image(result);
  if (image) content.push_back(std::move(*image));
  content.push_back(text_block(json::to_compact_string(result)));
  json::Object answer;
  answer.set("content", std::move(content));
  // Some clients show the model only structuredContent when it is there, and would drop the
  // image: a result with one carries its JSON in the text block alone.
  if (settings.structured_content && !image) answer.set("structuredContent", std::move(result));
  return answer;
}

// The error text alone: some clients hand a result's structuredContent to the model as if it
// had succeeded, even with isError set.
json::Value failure(const AgentError& error) {
  json::Array content;
  content.push_back(text_block(std::string(error_code_text(error.code)) + ": " + error.message));
  json::Object answer;
  answer.set("content", std::move(content));
  answer.set("isError", true);
  return answer;
}

// The Base64 text of a result's image block, or nothing.
const std::string* image_data(const json::Value& answer) {
  for (const json::Value& block : answer.as_object().find("content")->as_array()) {
    const json::Object& members = block.as_object();
    if (members.find("type")->as_string() == "image") return &members.find("data")->as_string();
  }
  return nullptr;
}

// The longest side of a state result's screenshot; 0 without one.
double screenshot_edge(const json::Object& result) {
  const json::Value* shot = result.find("screenshot");
  if (shot == nullptr || !shot->is_object()) return 0;
  const json::Value* width = shot->as_object().find("width");
  const json::Value* height = shot->as_object().find("height");
  if (width == nullptr || height == nullptr || !width->is_number() || !height->is_number())
    return 0;
  return std::max(width->to_double(), height->to_double());
}

// The length of the compact text of `value`, counted as it would be written.
std::size_t compact_size(const json::Value& value) {
  json::CountingSink sink;
  json::write_compact(value, sink);
  return sink.written;
}

// For a state result whose screenshot makes the tool result larger than kMaxResultBytes: the
// JPEG quality halved down to kLowestQuality, then the longest side halved down to
// kSmallestEdge. Nothing else can be made smaller.
std::optional<ScreenshotSettings> smaller_screenshot(const json::Object& result,
                                                     const ScreenshotSettings& taken,
                                                     std::string_view tool,
                                                     const ToolCallSettings& settings) {
  const json::Value answer = success(json::Value(result), tool, settings);
  const std::string* image = image_data(answer);
  if (image == nullptr) return std::nullopt;
  const std::size_t size = compact_size(answer);
  if (size <= kMaxResultBytes || size - image->size() > kMaxResultBytes) return std::nullopt;
  if (taken.quality > kLowestQuality) {
    return ScreenshotSettings{std::max(kLowestQuality, taken.quality / 2), taken.max_edge};
  }
  // No larger than asked for, so that halving ends even where a picture came out larger.
  const double edge = std::min(screenshot_edge(result), taken.max_edge);
  if (edge > kSmallestEdge) {
    return ScreenshotSettings{taken.quality, std::max(kSmallestEdge, std::floor(edge / 2))};
  }
  return std::nullopt;
}

// Runs the command; a state takes its screenshot again, smaller, while the result is too large.
json::Value within_result_limit(Command command, std::string_view tool, const Dispatch& dispatch,
                                const ToolCallSettings& settings) {
  if (auto* state = std::get_if<StateCommand>(&command)) {
    state->retake.next = [tool, &settings](const json::Object& result,
                                           const ScreenshotSettings& taken) {
      return smaller_screenshot(result, taken, tool, settings);
    };
  }
  Outcome outcome = run_command(std::move(command), dispatch);
  if (!outcome.ok()) return failure(outcome.error());
  return success(std::move(outcome).value(), tool, settings);
}

const Argument* offered_argument(const Tool& tool, std::string_view member) {
  for (const Argument& argument : tool.arguments) {
    if (argument.member == member) return &argument;
  }
  return nullptr;
}

std::string member_list(const Tool& tool) {
  std::string names;
  for (const Argument& argument : tool.arguments) {
    names += (names.empty() ? "" : ", ") + std::string(argument.member);
  }
  return names.empty() ? "no arguments" : names;
}

// Checks the arguments against the tool's members in plain words and fills in the tool's own
// defaults. A null argument counts as absent, as clients in strict schema modes send null for
// every argument they leave out. The agent ignores members it does not know; a model's misspelt
// argument should not be, lest it silently fall back to a default.
std::optional<std::string> fit_arguments(const Tool& tool, json::Object& request) {
  std::vector<std::string> nulls;
  for (const auto& [name, value] : request) {
    if (value.is_null()) nulls.push_back(name);
  }
  for (const std::string& name : nulls) request.erase(name);
  const std::span<const MemberDescription> members = command_members(*command_index(tool.command));
  for (const auto& member : request) {
    if (offered_argument(tool, member.first) == nullptr) {
      return "there is no argument `" + member.first + "`; it takes " + member_list(tool);
    }
  }
  bool has_place = false;
  bool place_given[2] = {true, true};
  for (const MemberDescription& member : members) {
    const Argument* argument = offered_argument(tool, member.name);
    if (argument == nullptr) continue;
    const json::Value* value = request.find(member.name);
    if (value == nullptr) {
      if (member.place != PlaceForm::kNone) {
        has_place = true;
        place_given[member.place == PlaceForm::kElement ? 0 : 1] = false;
      } else if (member.required || argument->required) {
        return "`" + std::string(member.name) + "` is required: " + member_expected(member);
      } else if (argument->default_value) {
        request.set(std::string(member.name), *argument->default_value);
      }
      continue;
    }
    if (member.place != PlaceForm::kNone) has_place = true;
    if (std::optional<std::string> fault = argument_fault(member, *value)) return fault;
  }
  if (has_place && !place_given[0] && !place_given[1]) {
    return "give `x` and `y`, or `element` and `snapshot`";
  }
  return std::nullopt;
}

}  // namespace

std::variant<json::Value, InvalidArguments> call_tool(const json::Value& params,
                                                      const Dispatch& dispatch,
                                                      const ToolCallSettings& settings) {
  if (!params.is_object()) return InvalidArguments{"params must be an object"};
  const json::Value* name = params.as_object().find("name");
  if (name == nullptr || !name->is_string()) return InvalidArguments{"name must name a tool"};
  const Tool* tool = find_tool(name->as_string());
  if (tool == nullptr) return InvalidArguments{"Unknown tool: " + name->as_string()};
  const json::Value* arguments = params.as_object().find("arguments");
  json::Object request;
  if (arguments != nullptr && !arguments->is_null()) {
    if (!arguments->is_object()) return InvalidArguments{"arguments must be an object"};
    request = arguments->as_object();
  }
  if (std::optional<std::string> fault = fit_arguments(*tool, request)) {
    return InvalidArguments{"Invalid arguments for " + std::string(tool->name) + ": " + *fault,
                            true};
  }
  request.set("cmd", tool->command);
  DecodeResult decoded = decode_command(std::move(request));
  if (auto* error = std::get_if<DecodeError>(&decoded)) {
    return InvalidArguments{"Invalid arguments for " + std::string(tool->name) + ": " + error->text,
                            true};
  }
  return within_result_limit(std::get<Command>(std::move(decoded)), tool->name, dispatch, settings);
}

}  // namespace ombrix::mcp
