#include "mcp/json_rpc.h"

#include <utility>

namespace ombrix::mcp {
namespace {

InvalidMessage invalid(json::Value id, std::string message) {
  return InvalidMessage{std::move(id), {RpcErrorCode::kInvalidRequest, std::move(message)}};
}

json::Object envelope(json::Value id) {
  json::Object response;
  response.set("jsonrpc", "2.0");
  response.set("id", std::move(id));
  return response;
}

}  // namespace

Message classify(json::Value message) {
  if (!message.is_object()) return invalid(nullptr, "A message must be a JSON object");
  json::Object& object = message.as_object();
  json::Value* id = object.find("id");
  // MCP allows no null id; other kinds cannot be echoed safely either.
  const bool id_usable = id != nullptr && (id->is_string() || id->is_number());
  json::Value echo = id_usable ? std::move(*id) : json::Value(nullptr);
  const json::Value* version = object.find("jsonrpc");
  if (version == nullptr || !version->is_string() || version->as_string() != "2.0") {
    return invalid(std::move(echo), "jsonrpc must be \"2.0\"");
  }
  if (id != nullptr && !id_usable) return invalid(nullptr, "id must be a string or a number");
  json::Value* method = object.find("method");
  if (method == nullptr) {
    if (id != nullptr && (object.contains("result") || object.contains("error"))) {
      return Unanswered{};
    }
    return invalid(std::move(echo), "method is required");
  }
  if (!method->is_string()) return invalid(std::move(echo), "method must be a string");
  json::Value params;
  if (json::Value* given = object.find("params")) params = std::move(*given);
  if (id == nullptr) return Notification{std::move(method->as_string()), std::move(params)};
  return Request{std::move(echo), std::move(method->as_string()), std::move(params)};
}

json::Value result_response(json::Value id, json::Value result) {
  json::Object response = envelope(std::move(id));
  response.set("result", std::move(result));
  return response;
}

json::Value error_response(json::Value id, const RpcError& error) {
  json::Object body;
  body.set("code", static_cast<int>(error.code));
  body.set("message", error.message);
  if (!error.data.is_null()) body.set("data", error.data);
  json::Object response = envelope(std::move(id));
  response.set("error", std::move(body));
  return response;
}

}  // namespace ombrix::mcp
