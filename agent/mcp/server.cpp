#include "mcp/server.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>

#include "json/reader.h"
#include "line_reader.h"
#include "mcp/built_in_password_managers.h"
#include "mcp/progress_notifications.h"
#include "mcp/sent_ids.h"
#include "mcp/tool_call.h"
#include "mcp/tool_catalogue.h"

namespace ombrix::mcp {
namespace {

constexpr std::string_view kHowToWork =
    "Operates this Mac's apps for the user. Call state to see the screen, then act with click, "
    "type, key, scroll, drag, press or setValue. Coordinates are global screen points with the "
    "origin at the top-left corner of the main display. Element numbers belong to the latest "
    "state result: quote its snapshot number and call state again after the screen changes. "
    "While the screen is locked, state and every action are refused.";

// The tools never change while the program runs; clients may keep the list for an hour.
constexpr std::uint64_t kCacheForMs = 3'600'000;

json::Object capabilities() {
  json::Object tools;
  tools.set("listChanged", false);
  json::Object result;
  result.set("tools", std::move(tools));
  return result;
}

json::Object server_info() {
  json::Object info;
  info.set("name", "ombrix-mcp");
  info.set("title", "Ombrix computer use");
  info.set("version", OMBRIX_VERSION);
  return info;
}

json::Value initialize_result(std::string_view version, const std::string& instructions) {
  json::Object result;
  result.set("protocolVersion", version);
  result.set("capabilities", capabilities());
  result.set("serverInfo", server_info());
  result.set("instructions", instructions);
  return result;
}

json::Array supported_versions() {
  json::Array versions(kStatelessVersions.begin(), kStatelessVersions.end());
  for (std::string_view version : kProtocolVersions) versions.emplace_back(version);
  return versions;
}

// A stateless revision's result says it is complete and who answered; a list says how long it
// may be kept. The instructions name this user's password managers: private.
json::Value stateless_result(json::Value result, bool cacheable) {
  json::Object& members = result.as_object();
  members.set("resultType", "complete");
  if (cacheable) {
    members.set("ttlMs", kCacheForMs);
    members.set("cacheScope", "private");
  }
  json::Object meta;
  meta.set("io.modelcontextprotocol/serverInfo", server_info());
  members.set("_meta", std::move(meta));
  return result;
}

json::Value discover_result(const std::string& instructions) {
  json::Object result;
  result.set("supportedVersions", supported_versions());
  result.set("capabilities", capabilities());
  result.set("serverInfo", server_info());
  result.set("instructions", instructions);
  return stateless_result(std::move(result), true);
}

json::Value tool_list() {
  json::Array list;
  for (const Tool& tool : tools()) list.push_back(tool_json(tool));
  json::Object result;
  result.set("tools", std::move(list));
  return result;
}

// Arguments the tool refused, as the tool's own result.
json::Value argument_error_result(std::string message) {
  json::Object text;
  text.set("type", "text");
  text.set("text", std::move(message));
  json::Array content;
  content.push_back(std::move(text));
  json::Object result;
  result.set("content", std::move(content));
  result.set("isError", true);
  return result;
}

RpcError invalid_params(std::string message) {
  return RpcError{RpcErrorCode::kInvalidParams, std::move(message)};
}

json::Value invalid_request(std::string message) {
  return error_response(nullptr, {RpcErrorCode::kInvalidRequest, std::move(message)});
}

const json::Value* member(const json::Value& object, std::string_view name) {
  return object.is_object() ? object.as_object().find(name) : nullptr;
}

bool is_id(const json::Value* value) {
  return value != nullptr && (value->is_string() || value->is_integer());
}

bool is_initialize(const json::Value& message) {
  const json::Value* method = member(message, "method");
  return method != nullptr && method->is_string() && method->as_string() == "initialize";
}

// The answers of a batch, in the order of its messages, posted as one array once the last is in;
// nothing when none is due.
class BatchReply : public std::enable_shared_from_this<BatchReply> {
 public:
  BatchReply(std::size_t size, Post post)
      : answers_(size), outstanding_(size + 1), post_(std::move(post)) {}

  std::function<void(std::optional<json::Value>)> slot(std::size_t index) {
    return [self = shared_from_this(), index](std::optional<json::Value> answer) {
      self->fill(index, std::move(answer));
    };
  }
  // Every message has been handed out; the batch is posted when its calls are done too.
  void seal() { fill(std::nullopt, std::nullopt); }

 private:
  void fill(std::optional<std::size_t> index, std::optional<json::Value> answer) {
    json::Array answers;
    {
      std::lock_guard lock(mutex_);
      if (index) answers_[*index] = std::move(answer);
      if (--outstanding_ != 0) return;
      for (std::optional<json::Value>& each : answers_) {
        if (each) answers.push_back(std::move(*each));
      }
    }
    if (!answers.empty()) post_(json::Value(std::move(answers)));
  }

  std::mutex mutex_;
  std::vector<std::optional<json::Value>> answers_;
  std::size_t outstanding_;
  Post post_;
};

}  // namespace

std::string_view negotiate_version(std::string_view requested) {
  const auto* found = std::find(kProtocolVersions.begin(), kProtocolVersions.end(), requested);
  return found == kProtocolVersions.end() ? kProtocolVersions.front() : *found;
}

std::string instructions(const std::vector<std::string>& password_managers) {
  std::string text(kHowToWork);
  if (password_managers.empty()) {
    return text + " No app is treated as a password manager: every app can be seen and operated.";
  }
  text +=
      " Password managers are kept out of reach, but only the apps with these bundle identifiers: ";
  for (std::size_t i = 0; i < password_managers.size(); ++i) {
    if (i != 0) text += ", ";
    text += password_managers[i];
    const auto* known = std::find_if(
        kBuiltInPasswordManagers.begin(), kBuiltInPasswordManagers.end(),
        [&](const KnownPasswordManager& each) { return each.bundle_id == password_managers[i]; });
    if (known != kBuiltInPasswordManagers.end()) text += " (" + std::string(known->app) + ")";
  }
  return text +
         ". Their windows are left out of screenshots and of the window list, their elements are "
         "not read, input aimed at them or sent while one is frontmost is refused, and they are "
         "not opened or activated. Any other app, a password manager or not, can be seen and "
         "operated.";
}

Server::Server(Dispatch dispatch, std::vector<std::string> password_managers, CallQueue& calls,
               Post post)
    : dispatch_(std::move(dispatch)),
      password_managers_(std::move(password_managers)),
      calls_(calls),
      post_(std::move(post)) {}

Server::~Server() {
  calls_.stop();
}

void Server::handle(std::string_view text) {
  std::optional<json::Value> parsed = json::parse(text);
  if (!parsed) {
    post_(error_response(nullptr, {RpcErrorCode::kParseError, "Parse error: not one JSON value"}));
    return;
  }
  if (parsed->is_array()) {
    handle_batch(std::move(parsed->as_array()), text);
    return;
  }
  handle_message(std::move(*parsed), text, [this](std::optional<json::Value> answer) {
    if (answer) post_(*answer);
  });
}

void Server::refuse_too_long_line() {
  post_(error_response(
      nullptr, {RpcErrorCode::kInvalidRequest,
                "Message longer than " + std::to_string(LineReader::kMaxLineBytes) + " bytes"}));
}

void Server::handle_batch(json::Array batch, std::string_view text) {
  if (std::any_of(batch.begin(), batch.end(), is_initialize)) {
    post_(invalid_request("initialize must not be in a batch"));
    return;
  }
  if (version_ != kBatchVersion) {
    post_(
        invalid_request("Batches are accepted only under protocol " + std::string(kBatchVersion)));
    return;
  }
  if (batch.empty()) {
    post_(invalid_request("A batch must not be empty"));
    return;
  }
  const std::vector<std::string_view> texts = batch_element_texts(text);
  auto reply = std::make_shared<BatchReply>(batch.size(), post_);
  for (std::size_t i = 0; i < batch.size(); ++i)
    handle_message(std::move(batch[i]), texts[i], reply->slot(i));
  reply->seal();
}

void Server::handle_message(json::Value message, std::string_view text, const Reply& reply) {
  Message sorted = classify(std::move(message));
  if (auto* invalid = std::get_if<InvalidMessage>(&sorted)) {
    keep_sent_id_text(invalid->id, text);
    reply(error_response(std::move(invalid->id), invalid->error));
  } else if (auto* request = std::get_if<Request>(&sorted)) {
    keep_sent_id_text(request->id, text);
    if (std::optional<json::Value> now = answer(*request, reply)) reply(std::move(*now));
  } else {
    if (auto* notification = std::get_if<Notification>(&sorted);
        notification != nullptr && notification->method == "notifications/cancelled") {
      cancel(notification->params);
    }
    reply(std::nullopt);
  }
}

std::optional<json::Value> Server::answer(Request& request, const Reply& reply) {
  const std::string& method = request.method;
  if (method == "initialize") return initialize(std::move(request));
  if (method == "ping") return result_response(std::move(request.id), json::Object{});
  const json::Value* meta = member(request.params, "_meta");
  if (method == "server/discover" || (meta != nullptr && member(*meta, kVersionKey) != nullptr)) {
    return answer_stateless(request, reply);
  }
  const bool known = method == "tools/list" || method == "tools/call";
  if (!known) {
    return error_response(std::move(request.id),
                          {RpcErrorCode::kMethodNotFound, "Method not found: " + method});
  }
  if (!version_) {
    return error_response(std::move(request.id), {RpcErrorCode::kInvalidRequest,
                                                  "Not initialized: send initialize first"});
  }
  if (!request.params.is_null() && !request.params.is_object()) {
    return error_response(std::move(request.id), invalid_params("params must be an object"));
  }
  if (method == "tools/call") {
    call_tool(std::move(request), reply, *version_, false);
    return std::nullopt;
  }
  // One page holds every tool, so no cursor is ever handed out.
  if (member(request.params, "cursor") != nullptr) {
    return error_response(std::move(request.id), invalid_params("Invalid cursor"));
  }
  return result_response(std::move(request.id), tool_list());
}

std::optional<json::Value> Server::answer_stateless(Request& request, const Reply& reply) {
  const json::Value* meta = member(request.params, "_meta");
  const json::Value* version = meta != nullptr ? member(*meta, kVersionKey) : nullptr;
  if (version == nullptr || !version->is_string()) {
    return error_response(std::move(request.id),
                          invalid_params("params._meta must name the protocol version as " +
                                         std::string(kVersionKey)));
  }
  const auto* served =
      std::find(kStatelessVersions.begin(), kStatelessVersions.end(), version->as_string());
  if (served == kStatelessVersions.end()) {
    json::Object data;
    data.set("supported", supported_versions());
    data.set("requested", *version);
    return error_response(std::move(request.id), {RpcErrorCode::kUnsupportedProtocolVersion,
                                                  "Unsupported protocol version", data});
  }
  const json::Value* client_capabilities = member(*meta, kCapabilitiesKey);
  if (client_capabilities == nullptr || !client_capabilities->is_object()) {
    return error_response(std::move(request.id),
                          invalid_params("params._meta must give the client's capabilities as " +
                                         std::string(kCapabilitiesKey)));
  }
  const std::string& method = request.method;
  if (method == "server/discover") {
    return result_response(std::move(request.id),
                           discover_result(instructions(password_managers_)));
  }
  if (method == "tools/call") {
    call_tool(std::move(request), reply, *served, true);
    return std::nullopt;
  }
  if (method != "tools/list") {
    return error_response(std::move(request.id),
                          {RpcErrorCode::kMethodNotFound, "Method not found: " + method});
  }
  if (member(request.params, "cursor") != nullptr) {
    return error_response(std::move(request.id), invalid_params("Invalid cursor"));
  }
  return result_response(std::move(request.id), stateless_result(tool_list(), true));
}

json::Value Server::initialize(Request request) {
  if (version_) {
    return error_response(std::move(request.id),
                          {RpcErrorCode::kInvalidRequest, "initialize was already received"});
  }
  const json::Value* requested = member(request.params, "protocolVersion");
  if (requested == nullptr || !requested->is_string()) {
    return error_response(std::move(request.id),
                          invalid_params("params.protocolVersion must be a string"));
  }
  version_ = negotiate_version(requested->as_string());
  return result_response(std::move(request.id),
                         initialize_result(*version_, instructions(password_managers_)));
}

void Server::cancel(const json::Value& params) {
  // Malformed cancellations are ignored, as are ids of calls already answered.
  const json::Value* id = member(params, "requestId");
  if (is_id(id)) calls_.cancel(*id);
}

void Server::call_tool(Request request, const Reply& reply, std::string_view version,
                       bool stateless) {
  const ToolCallSettings settings{password_managers_, version >= "2025-06-18"};
  const bool argument_errors_as_results = version >= kArgumentErrorsAsResultsVersion;
  CallControl::ProgressListener progress;
  const json::Value* meta = member(request.params, "_meta");
  const json::Value* token = meta != nullptr ? member(*meta, "progressToken") : nullptr;
  // Only typing reports progress.
  if (is_id(token)) progress = progress_notifications(*token, "characters typed", post_);
  // A cancellation names the call by its id as parsed; the answer keeps the id's text as sent.
  json::Value id = request.id;
  if (id.is_number_text()) id = json::parse(id.as_number_text().text).value_or(id);
  calls_.submit(QueuedCall{std::move(id),
                           [this, request = std::move(request), settings,
                            argument_errors_as_results, stateless]() mutable {
                             auto called = mcp::call_tool(request.params, dispatch_, settings);
                             if (auto* wrong = std::get_if<InvalidArguments>(&called)) {
                               if (!wrong->refused_by_tool || !argument_errors_as_results) {
                                 return error_response(std::move(request.id),
                                                       invalid_params(std::move(wrong->message)));
                               }
                               called = argument_error_result(std::move(wrong->message));
                             }
                             json::Value result = std::get<json::Value>(std::move(called));
                             if (stateless) result = stateless_result(std::move(result), false);
                             return result_response(std::move(request.id), std::move(result));
                           },
                           std::move(progress), reply});
}

}  // namespace ombrix::mcp
