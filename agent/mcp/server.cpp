#include "mcp/server.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>

#include "json/reader.h"
#include "json/writer.h"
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

std::string too_long_result() {
  return "The result would be longer than the " + std::to_string(LineReader::kMaxLineBytes) +
         " bytes a message may hold: ask for less (fewer elements with maxElements)";
}

// Arguments the tool refused, or a result too long to send, as the tool's own result.
json::Value tool_error_result(std::string message) {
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
//
// The array must fit in one line a reader accepts. Each message keeps room for the small error
// that stands in for an answer that does not fit (its id is no longer than its message), so the
// answers that do fit are kept whatever order they come in.
class BatchReply : public std::enable_shared_from_this<BatchReply> {
 public:
  // `texts`: the text of each message.
  BatchReply(const std::vector<std::string_view>& texts, Post post)
      : answers_(texts.size()),
        room_(texts.size()),
        outstanding_(texts.size() + 1),
        post_(std::move(post)) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Its id is the message's own text or null, and a comma follows.
      room_[i] = left_out_bytes() + std::max<std::size_t>(texts[i].size(), 4) + 1;
      kept_ += room_[i];
    }
  }
  // Whether even the stand-in errors could outgrow a line.
  bool too_large() const { return kept_ > kBudget; }

  std::function<void(std::optional<json::Value>)> slot(std::size_t index) {
    return [self = shared_from_this(), index](std::optional<json::Value> answer) {
      self->fill(index, std::move(answer));
    };
  }
  // Every message has been handed out; the batch is posted when its calls are done too.
  void seal() { fill(std::nullopt, std::nullopt); }

 private:
  // The array's brackets and the commas between answers.
  static constexpr std::size_t kBudget = LineReader::kMaxLineBytes - 2;
  static json::Value left_out(json::Value id) {
    return error_response(std::move(id),
                          {RpcErrorCode::kInternalError,
                           "Answer left out: the batch's answers would be longer "
                           "than " +
                               std::to_string(LineReader::kMaxLineBytes) + " bytes"});
  }
  // The stand-in error with an id of one character.
  static std::size_t left_out_bytes() {
    static const std::size_t bytes = json::to_compact_string(left_out(json::Value(0))).size();
    return bytes;
  }

  void fill(std::optional<std::size_t> index, std::optional<json::Value> answer) {
    std::size_t size = 0;
    if (answer) size = json::to_compact_string(*answer).size() + 1;
    json::Array answers;
    {
      std::lock_guard lock(mutex_);
      if (index) {
        kept_ -= room_[*index];
        if (answer && used_ + size + kept_ > kBudget) {
          const json::Value* id = answer->as_object().find("id");
          answer = left_out(id != nullptr ? *id : json::Value(nullptr));
          size = json::to_compact_string(*answer).size() + 1;
        }
        used_ += size;
        answers_[*index] = std::move(answer);
      }
      if (--outstanding_ != 0) return;
      for (std::optional<json::Value>& each : answers_) {
        if (each) answers.push_back(std::move(*each));
      }
    }
    if (!answers.empty()) post_(json::Value(std::move(answers)));
  }

  std::mutex mutex_;
  std::vector<std::optional<json::Value>> answers_;
  std::vector<std::size_t> room_;  // kept for each message until its answer is in
  std::size_t kept_ = 0;           // the room of the messages not answered yet
  std::size_t used_ = 0;           // the answers in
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
  auto reply = std::make_shared<BatchReply>(texts, post_);
  if (reply->too_large()) {
    post_(invalid_request("A batch of " + std::to_string(batch.size()) +
                          " messages could be answered with more than " +
                          std::to_string(LineReader::kMaxLineBytes) +
                          " bytes: send fewer at a time"));
    return;
  }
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
    if (std::optional<json::Value> now = answer(*request, text.size(), reply)) {
      reply(std::move(*now));
    }
  } else {
    if (auto* notification = std::get_if<Notification>(&sorted);
        notification != nullptr && notification->method == "notifications/cancelled") {
      cancel(notification->params);
    }
    reply(std::nullopt);
  }
}

std::optional<json::Value> Server::answer(Request& request, std::size_t bytes, const Reply& reply) {
  const std::string& method = request.method;
  if (method == "initialize") return initialize(std::move(request));
  if (method == "ping") return result_response(std::move(request.id), json::Object{});
  const json::Value* meta = member(request.params, "_meta");
  if (method == "server/discover" || (meta != nullptr && member(*meta, kVersionKey) != nullptr)) {
    return answer_stateless(request, bytes, reply);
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
    call_tool(std::move(request), bytes, reply, *version_, false);
    return std::nullopt;
  }
  // One page holds every tool, so no cursor is ever handed out.
  if (member(request.params, "cursor") != nullptr) {
    return error_response(std::move(request.id), invalid_params("Invalid cursor"));
  }
  return result_response(std::move(request.id), tool_list());
}

std::optional<json::Value> Server::answer_stateless(Request& request, std::size_t bytes,
                                                    const Reply& reply) {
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
    call_tool(std::move(request), bytes, reply, *served, true);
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

void Server::call_tool(Request request, std::size_t bytes, const Reply& reply,
                       std::string_view version, bool stateless) {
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
  calls_.submit(QueuedCall{
      std::move(id), bytes,
      [this, request = std::move(request), settings, argument_errors_as_results,
       stateless]() mutable {
        auto called = mcp::call_tool(request.params, dispatch_, settings);
        if (auto* wrong = std::get_if<InvalidArguments>(&called)) {
          if (!wrong->refused_by_tool || !argument_errors_as_results) {
            return error_response(std::move(request.id), invalid_params(std::move(wrong->message)));
          }
          called = tool_error_result(std::move(wrong->message));
        }
        json::Value result = std::get<json::Value>(std::move(called));
        if (stateless) result = stateless_result(std::move(result), false);
        json::Value same_id = request.id;
        json::Value response = result_response(std::move(request.id), std::move(result));
        if (json::to_compact_string(response).size() <= LineReader::kMaxLineBytes) {
          return response;
        }
        return result_response(std::move(same_id), tool_error_result(too_long_result()));
      },
      std::move(progress), reply});
}

}  // namespace ombrix::mcp
