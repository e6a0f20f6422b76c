#pragma once

// JSON-RPC 2.0 messages as MCP uses them: what a received message is, and the two kinds of
// answer.

#include <string>
#include <utility>
#include <variant>

#include "json/value.h"

namespace ombrix::mcp {

enum class RpcErrorCode : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  // A stateless request names a protocol version the server does not serve.
  kUnsupportedProtocolVersion = -32022,
};

struct RpcError {
  RpcError(RpcErrorCode error_code, std::string text, json::Value details = nullptr)
      : code(error_code), message(std::move(text)), data(std::move(details)) {}

  RpcErrorCode code;
  std::string message;
  json::Value data;  // null: none
};

// A request: it has an id and wants exactly one answer.
struct Request {
  json::Value id;  // a string or a number
  std::string method;
  json::Value params;  // null when absent
};

// A notification: no id, never answered.
struct Notification {
  std::string method;
  json::Value params;  // null when absent
};

// A response to a request of ours, or anything else that needs no answer.
struct Unanswered {};

// A message that is not valid JSON-RPC: answered with this error, under `id` when the message
// carried a usable one, else under null.
struct InvalidMessage {
  json::Value id;
  RpcError error;
};

using Message = std::variant<Request, Notification, Unanswered, InvalidMessage>;

// Sorts out one message (an element of a batch, or a whole line's value).
Message classify(json::Value message);

json::Value result_response(json::Value id, json::Value result);
json::Value error_response(json::Value id, const RpcError& error);

}  // namespace ombrix::mcp
