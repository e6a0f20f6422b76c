#pragma once

// The MCP server side of one stdio session: lifecycle, version negotiation, ping, cancellation
// and the tools. Messages are handled on the message loop's thread as they arrive; tool calls
// run on the call queue's thread, so that ping and a cancellation are heard while one runs.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "mcp/call_queue.h"
#include "mcp/json_rpc.h"
#include "mcp/message_writer.h"
#include "request_loop.h"

namespace ombrix::mcp {

// The revisions a session opens with initialize, newest first.
inline constexpr std::array<std::string_view, 4> kProtocolVersions = {"2025-11-25", "2025-06-18",
                                                                      "2025-03-26", "2024-11-05"};
// The stateless revisions: each request names its own in params._meta, without initialize.
inline constexpr std::array<std::string_view, 1> kStatelessVersions = {"2026-07-28"};
// The one version with JSON-RPC batches: added in it, removed in the next.
inline constexpr std::string_view kBatchVersion = "2025-03-26";
// From this revision on, arguments a tool refuses are a tool result with isError, for the model
// to correct, rather than a protocol error.
inline constexpr std::string_view kArgumentErrorsAsResultsVersion = "2025-11-25";
// Where a stateless request names its revision and its client's capabilities.
inline constexpr std::string_view kVersionKey = "io.modelcontextprotocol/protocolVersion";
inline constexpr std::string_view kCapabilitiesKey = "io.modelcontextprotocol/clientCapabilities";

// The version initialize answers a client that asks for `requested`: the same when supported,
// else the newest one supported.
std::string_view negotiate_version(std::string_view requested);

// The instructions sent to the model: how to work, and exactly which apps are kept away from.
std::string instructions(const std::vector<std::string>& password_managers);

class Server {
 public:
  // `password_managers`: the set in force, as the permissions tool reports it. `dispatch` runs
  // on the thread of `calls`; `post` receives every answer and notification.
  Server(Dispatch dispatch, std::vector<std::string> password_managers, CallQueue& calls,
         Post post);
  // Stops `calls`, whose calls refer to the server.
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // One message text (a line without its line end). Its answer is posted now, or for a tool
  // call once the call is done; nothing for notifications and responses.
  void handle(std::string_view text);
  // Answers a line the reader skipped for its length: an error under a null id.
  void refuse_too_long_line();

 private:
  using Reply = std::function<void(std::optional<json::Value>)>;
  // `text`: the message's own JSON text, for the id as sent.
  void handle_batch(json::Array batch, std::string_view text);
  void handle_message(json::Value message, std::string_view text, const Reply& reply);
  // `bytes`: the length of the request's text.
  std::optional<json::Value> answer(Request& request, std::size_t bytes, const Reply& reply);
  // A request that names its revision itself (params._meta), in a session or not.
  std::optional<json::Value> answer_stateless(Request& request, std::size_t bytes,
                                              const Reply& reply);
  json::Value initialize(Request request);
  void cancel(const json::Value& params);
  void call_tool(Request request, std::size_t bytes, const Reply& reply, std::string_view version,
                 bool stateless);

  Dispatch dispatch_;
  std::vector<std::string> password_managers_;
  CallQueue& calls_;
  Post post_;
  std::optional<std::string_view> version_;  // set by initialize
};

}  // namespace ombrix::mcp
