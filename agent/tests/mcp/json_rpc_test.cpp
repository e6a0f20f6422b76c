#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"
#include "line_reader.h"
#include "mcp/server.h"
#include "recording_dispatch.h"

namespace ombrix::mcp {
namespace {

constexpr std::string_view kInitialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
    R"("capabilities":{},"clientInfo":{"name":"test","version":"1"}}})";

struct Session {
  test::RecordingDispatch handlers;
  CallControl control;
  CallQueue calls{control};
  std::mutex mutex;
  std::vector<std::string> posted;
  Server server{handlers.dispatch(), {}, calls, [this](const json::Value& message) {
                  std::lock_guard lock(mutex);
                  posted.push_back(json::to_compact_string(message));
                }};

  // What the server posts for `text` once its calls are done, one message a line; "" for
  // nothing.
  std::string send(std::string_view text) {
    server.handle(text);
    calls.wait_idle();
    std::lock_guard lock(mutex);
    std::string all;
    for (const std::string& message : posted) all += (all.empty() ? "" : "\n") + message;
    posted.clear();
    return all;
  }
  void initialize(std::string_view version = "2025-06-18") {
    std::string request(kInitialize);
    request.replace(request.find("2025-06-18"), 10, version);
    ASSERT_NE(send(request).find("\"result\""), std::string::npos);
  }
};

struct Exchange {
  std::string_view message;
  std::string_view answer;  // empty: no answer at all
};

void expect_answers(Session& session, const std::vector<Exchange>& exchanges) {
  for (const Exchange& exchange : exchanges) {
    EXPECT_EQ(session.send(exchange.message), exchange.answer) << exchange.message;
  }
}

TEST(JsonRpc, IdsOfEitherKindAreEchoedAsSent) {
  Session session;
  session.initialize();
  expect_answers(
      session,
      {
          {R"({"jsonrpc":"2.0","id":7,"method":"ping"})",
           R"({"id":7,"jsonrpc":"2.0","result":{}})"},
          {R"({"jsonrpc":"2.0","id":"a-1","method":"ping"})",
           R"({"id":"a-1","jsonrpc":"2.0","result":{}})"},
          {R"({"jsonrpc":"2.0","id":-3,"method":"ping"})",
           R"({"id":-3,"jsonrpc":"2.0","result":{}})"},
          {R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"ping"})",
           R"({"id":18446744073709551615,"jsonrpc":"2.0","result":{}})"},
          {R"({"jsonrpc":"2.0","id":"","method":"nope"})",
           R"({"error":{"code":-32601,"message":"Method not found: nope"},"id":"","jsonrpc":"2.0"})"},
          // Numbers keep the text they were sent with, which no number type holds.
          {R"({"jsonrpc":"2.0","id":-0,"method":"ping"})",
           R"({"id":-0,"jsonrpc":"2.0","result":{}})"},
          {R"({"jsonrpc":"2.0","id":1e2,"method":"ping"})",
           R"({"id":1e2,"jsonrpc":"2.0","result":{}})"},
          {R"({"jsonrpc":"2.0","id":12345678901234567890123,"method":"ping"})",
           R"({"id":12345678901234567890123,"jsonrpc":"2.0","result":{}})"},
          {R"({"jsonrpc":"2.0","id":0.10,"method":"nope"})",
           R"({"error":{"code":-32601,"message":"Method not found: nope"},"id":0.10,"jsonrpc":"2.0"})"},
          {R"({"jsonrpc":"1.0","id":-1E-0,"method":"ping"})",
           R"({"error":{"code":-32600,"message":"jsonrpc must be \"2.0\""},"id":-1E-0,"jsonrpc":"2.0"})"},
      });
}

// The id's text is found as the reader finds the id: past strings and nested values that hold
// "id", under an escaped name, the last of repeated ones, in each element of a batch.
TEST(JsonRpc, SentIdTextIsTheMessagesOwnId) {
  Session session;
  // The protocol version that takes batches.
  session.initialize("2025-03-26");
  expect_answers(
      session,
      {
          {R"( { "params" : {"id":1, "x":["id", {"id":2}]}, "method":"ping", "jsonrpc":"2.0",)"
           R"( "id" : 3.0 } )",
           R"({"id":3.0,"jsonrpc":"2.0","result":{}})"},
          {R"({"jsonrpc":"2.0","\u0069d":4e0,"method":"ping","x\"id":5})",
           R"({"id":4e0,"jsonrpc":"2.0","result":{}})"},
          {R"({"id":"first","jsonrpc":"2.0","id":6.00,"method":"ping"})",
           R"({"id":6.00,"jsonrpc":"2.0","result":{}})"},
          {R"([{"jsonrpc":"2.0","id":1.0,"method":"ping"}, 7, {"id":-0,"jsonrpc":"2.0",)"
           R"("method":"ping"}])",
           R"([{"id":1.0,"jsonrpc":"2.0","result":{}},)"
           R"({"error":{"code":-32600,"message":"A message must be a JSON object"},"id":null,)"
           R"("jsonrpc":"2.0"},{"id":-0,"jsonrpc":"2.0","result":{}}])"},
      });
}

TEST(JsonRpc, IdsThatCannotBeEchoedMakeTheRequestInvalid) {
  Session session;
  session.initialize();
  const std::string invalid_id =
      R"({"error":{"code":-32600,"message":"id must be a string or a number"},"id":null,"jsonrpc":"2.0"})";
  for (std::string_view id : {"null", "true", "[1]", R"({"a":1})"}) {
    EXPECT_EQ(session.send(R"({"jsonrpc":"2.0","method":"ping","id":)" + std::string(id) + "}"),
              invalid_id)
        << id;
  }
}

TEST(JsonRpc, NotificationsAndResponsesAreNeverAnswered) {
  Session session;
  expect_answers(
      session,
      {
          {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", ""},
          {R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":3}})", ""},
          {R"({"jsonrpc":"2.0","method":"no/such/method"})", ""},
          {R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"click"}})", ""},
          {R"({"jsonrpc":"2.0","id":5,"result":{}})", ""},
          {R"({"jsonrpc":"2.0","id":5,"error":{"code":1,"message":"x"}})", ""},
      });
  // A notification must not run a tool either.
  session.initialize();
  session.send(R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"apps"}})");
  EXPECT_TRUE(session.handlers.received.empty());
}

TEST(JsonRpc, UnknownMethodsAreMethodNotFoundBeforeAndAfterInitialize) {
  Session session;
  const std::string_view exchange = R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})";
  const std::string_view answer =
      R"({"error":{"code":-32601,"message":"Method not found: resources/list"},"id":1,"jsonrpc":"2.0"})";
  EXPECT_EQ(session.send(exchange), answer);
  session.initialize();
  EXPECT_EQ(session.send(exchange), answer);
}

TEST(JsonRpc, OnlyPingAndInitializeComeBeforeInitialize) {
  Session session;
  const std::string not_initialized =
      R"({"error":{"code":-32600,"message":"Not initialized: send initialize first"},"id":2,"jsonrpc":"2.0"})";
  EXPECT_EQ(session.send(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"), not_initialized);
  EXPECT_EQ(
      session.send(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"apps"}})"),
      not_initialized);
  EXPECT_TRUE(session.handlers.received.empty());
  EXPECT_EQ(session.send(R"({"jsonrpc":"2.0","id":3,"method":"ping"})"),
            R"({"id":3,"jsonrpc":"2.0","result":{}})");
  session.initialize();
  EXPECT_NE(session.send(R"({"jsonrpc":"2.0","id":4,"method":"tools/list"})").find("\"tools\""),
            std::string::npos);
  EXPECT_EQ(
      session.send(kInitialize),
      R"({"error":{"code":-32600,"message":"initialize was already received"},"id":0,"jsonrpc":"2.0"})");
}

TEST(JsonRpc, MalformedMessagesGetTheirStandardErrors) {
  Session session;
  const std::string parse_error =
      R"({"error":{"code":-32700,"message":"Parse error: not one JSON value"},"id":null,"jsonrpc":"2.0"})";
  auto invalid = [](std::string_view id, std::string_view message) {
    return R"({"error":{"code":-32600,"message":")" + std::string(message) + R"("},"id":)" +
           std::string(id) + R"(,"jsonrpc":"2.0"})";
  };
  const std::vector<std::pair<std::string_view, std::string>> cases = {
      {"garbage", parse_error},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping")", parse_error},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping"} x)", parse_error},
      {"{\"jsonrpc\":\"2.0\",\"id\":\"\xff\",\"method\":\"ping\"}", parse_error},
      {"[]", invalid("null", "Batches are accepted only under protocol 2025-03-26")},
      {"5", invalid("null", "A message must be a JSON object")},
      {R"("ping")", invalid("null", "A message must be a JSON object")},
      {R"({"id":1,"method":"ping"})", invalid("1", R"(jsonrpc must be \"2.0\")")},
      {R"({"jsonrpc":"1.0","id":"x","method":"ping"})",
       invalid(R"("x")", R"(jsonrpc must be \"2.0\")")},
      {R"({"jsonrpc":"2.0","id":1})", invalid("1", "method is required")},
      {R"({"jsonrpc":"2.0","id":1,"method":5})", invalid("1", "method must be a string")},
      {R"({"jsonrpc":"2.0","method":5})", invalid("null", "method must be a string")},
  };
  for (const auto& [message, answer] : cases) EXPECT_EQ(session.send(message), answer) << message;
}

TEST(JsonRpc, ParamsOfTheWrongKindAreInvalidParams) {
  Session session;
  EXPECT_EQ(
      session.send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":[]})"),
      R"({"error":{"code":-32602,"message":"params.protocolVersion must be a string"},"id":1,"jsonrpc":"2.0"})");
  session.initialize();
  EXPECT_EQ(
      session.send(R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":[1]})"),
      R"({"error":{"code":-32602,"message":"params must be an object"},"id":2,"jsonrpc":"2.0"})");
}

TEST(JsonRpc, BatchAnswersComeInOrderWithoutTheNotifications) {
  Session session;
  session.initialize("2025-03-26");
  EXPECT_EQ(
      session.send("[]"),
      R"({"error":{"code":-32600,"message":"A batch must not be empty"},"id":null,"jsonrpc":"2.0"})");
  EXPECT_EQ(
      session.send(R"([{"jsonrpc":"2.0","id":1,"method":"ping"},)"
                   R"({"jsonrpc":"2.0","method":"notifications/initialized"},)"
                   R"(7,{"jsonrpc":"2.0","id":"b","method":"x"}])"),
      R"([{"id":1,"jsonrpc":"2.0","result":{}},)"
      R"({"error":{"code":-32600,"message":"A message must be a JSON object"},"id":null,"jsonrpc":"2.0"},)"
      R"({"error":{"code":-32601,"message":"Method not found: x"},"id":"b","jsonrpc":"2.0"}])");
}

TEST(VersionNegotiation, SupportedVersionsAreKeptOthersGetTheNewest) {
  // A stateless revision is never opened with initialize: asked for, it gets the newest other.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"2025-11-25", "2025-11-25"}, {"2025-06-18", "2025-06-18"}, {"2025-03-26", "2025-03-26"},
      {"2024-11-05", "2024-11-05"}, {"2026-07-28", "2025-11-25"}, {"2024-10-07", "2025-11-25"},
      {"", "2025-11-25"},
  };
  for (const auto& [asked, answered] : cases) {
    EXPECT_EQ(negotiate_version(asked), answered) << asked;
    Session session;
    const std::string answer = session.send(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")" +
        std::string(asked) + R"(","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})");
    EXPECT_NE(answer.find(R"("protocolVersion":")" + std::string(answered) + "\""),
              std::string::npos)
        << answer;
  }
}

TEST(VersionNegotiation, ArgumentsAToolRefusesAreItsResultFrom2025_11_25On) {
  const std::string refused = R"({"jsonrpc":"2.0","id":1,"method":"tools/call",)"
                              R"("params":{"name":"apps","arguments":{"bogus":1}}})";
  const std::string unknown_tool = R"({"jsonrpc":"2.0","id":2,"method":"tools/call",)"
                                   R"("params":{"name":"nope"}})";
  const std::string as_error =
      R"({"error":{"code":-32602,"message":"Invalid arguments for apps: there is no argument `bogus`; it takes no arguments"},"id":1,"jsonrpc":"2.0"})";
  const std::string as_result =
      R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"Invalid arguments for apps: there is no argument `bogus`; it takes no arguments",)"
      R"("type":"text"}],"isError":true}})";
  const std::pair<std::string_view, std::string> cases[] = {
      {"2024-11-05", as_error},
      {"2025-03-26", as_error},
      {"2025-06-18", as_error},
      {"2025-11-25", as_result},
  };
  for (const auto& [version, answer] : cases) {
    Session session;
    session.initialize(version);
    EXPECT_EQ(session.send(refused), answer) << version;
    // Naming no tool of ours is the request's fault in every revision.
    EXPECT_EQ(session.send(unknown_tool),
              R"({"error":{"code":-32602,"message":"Unknown tool: nope"},"id":2,"jsonrpc":"2.0"})")
        << version;
    EXPECT_TRUE(session.handlers.received.empty()) << version;
  }
}

// A request of the stateless revision with `meta` as its params._meta, `rest` its other params.
std::string stateless(std::string_view id, std::string_view method, std::string_view meta,
                      std::string_view rest = "") {
  return R"({"jsonrpc":"2.0","id":)" + std::string(id) + R"(,"method":")" + std::string(method) +
         R"(","params":{)" + std::string(rest) + R"("_meta":)" + std::string(meta) + "}}";
}

constexpr std::string_view kStatelessMeta =
    R"({"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
    R"("io.modelcontextprotocol/clientCapabilities":{},)"
    R"("io.modelcontextprotocol/clientInfo":{"name":"t","version":"1"}})";

TEST(VersionNegotiation, TheStatelessRevisionIsServedWithoutInitialize) {
  Session session;
  const std::string info =
      R"("_meta":{"io.modelcontextprotocol/serverInfo":{"name":"ombrix-mcp",)"
      R"("title":"Ombrix computer use","version":")" OMBRIX_TEST_VERSION R"("}})";
  const std::string discovered = session.send(stateless("1", "server/discover", kStatelessMeta));
  EXPECT_EQ(discovered.substr(0, discovered.find(R"("instructions")")),
            R"({"id":1,"jsonrpc":"2.0","result":{)" + info +
                R"(,"cacheScope":"private","capabilities":{"tools":{"listChanged":false}},)");
  EXPECT_NE(discovered.find(R"("resultType":"complete","serverInfo":{"name":"ombrix-mcp",)"),
            std::string::npos)
      << discovered;
  EXPECT_NE(discovered.find(R"("supportedVersions":["2026-07-28","2025-11-25","2025-06-18",)"
                            R"("2025-03-26","2024-11-05"],"ttlMs":3600000})"),
            std::string::npos)
      << discovered;

  const std::string listed = session.send(stateless("2", "tools/list", kStatelessMeta));
  EXPECT_NE(listed.find(R"("resultType":"complete","tools":[)"), std::string::npos);
  EXPECT_NE(listed.find(R"("cacheScope":"private")"), std::string::npos);
  EXPECT_NE(listed.find(info), std::string::npos);
  EXPECT_EQ(
      session.send(stateless("3", "tools/call", kStatelessMeta, R"("name":"apps",)")),
      R"({"id":3,"jsonrpc":"2.0","result":{)" + info +
          R"(,"content":[{"text":"{}","type":"text"}],"resultType":"complete","structuredContent":{}}})");
  EXPECT_EQ(
      session.send(
          stateless("4", "tools/call", kStatelessMeta, R"("name":"apps","arguments":{"x":1},)")),
      R"({"id":4,"jsonrpc":"2.0","result":{)" + info +
          R"(,"content":[{"text":"Invalid arguments for apps: there is no argument `x`; it takes no arguments","type":"text"}],"isError":true,)"
          R"("resultType":"complete"}})");

  expect_answers(
      session,
      {
          {stateless("5", "tools/list",
                     R"({"io.modelcontextprotocol/protocolVersion":"2099-01-01",)"
                     R"("io.modelcontextprotocol/clientCapabilities":{}})"),
           R"({"error":{"code":-32022,"data":{"requested":"2099-01-01","supported":["2026-07-28",)"
           R"("2025-11-25","2025-06-18","2025-03-26","2024-11-05"]},)"
           R"("message":"Unsupported protocol version"},"id":5,"jsonrpc":"2.0"})"},
          {stateless("6", "tools/list",
                     R"({"io.modelcontextprotocol/protocolVersion":"2026-07-28"})"),
           R"({"error":{"code":-32602,"message":"params._meta must give the client's capabilities )"
           R"(as io.modelcontextprotocol/clientCapabilities"},"id":6,"jsonrpc":"2.0"})"},
          {R"({"jsonrpc":"2.0","id":7,"method":"server/discover"})",
           R"({"error":{"code":-32602,"message":"params._meta must name the protocol version as )"
           R"(io.modelcontextprotocol/protocolVersion"},"id":7,"jsonrpc":"2.0"})"},
          {stateless("8", "prompts/list", kStatelessMeta),
           R"({"error":{"code":-32601,"message":"Method not found: prompts/list"},"id":8,"jsonrpc":"2.0"})"},
          // Without the revision in _meta, the session's rules hold: initialize first.
          {R"({"jsonrpc":"2.0","id":9,"method":"tools/list","params":{"_meta":{}}})",
           R"({"error":{"code":-32600,"message":"Not initialized: send initialize first"},"id":9,"jsonrpc":"2.0"})"},
      });
  // A session opened with initialize serves stateless requests beside its own.
  session.initialize("2024-11-05");
  EXPECT_NE(session.send(stateless("10", "tools/list", kStatelessMeta)).find("resultType"),
            std::string::npos);
}

}  // namespace
}  // namespace ombrix::mcp

namespace ombrix::mcp {
namespace {

TEST(Batches, OnlyUnder2025_03_26AndNeverWithInitialize) {
  const std::string initialize_in_batch =
      R"({"error":{"code":-32600,"message":"initialize must not be in a batch"},"id":null,"jsonrpc":"2.0"})";
  const std::string not_accepted =
      R"({"error":{"code":-32600,"message":"Batches are accepted only under protocol 2025-03-26"},"id":null,"jsonrpc":"2.0"})";
  const std::string pings =
      R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","id":2,"method":"ping"}])";
  {
    // As the first line, a batch with initialize serves nothing, and leaves the session new.
    Session session;
    EXPECT_EQ(session.send("[" + std::string(kInitialize) +
                           R"(,{"jsonrpc":"2.0","id":1,"method":"tools/list"}])"),
              initialize_in_batch);
    EXPECT_EQ(session.send(pings), not_accepted);
    session.initialize("2025-03-26");
  }
  for (std::string_view version : {"2025-06-18", "2024-11-05"}) {
    Session session;
    session.initialize(version);
    EXPECT_EQ(session.send(pings), not_accepted) << version;
  }
  Session session;
  session.initialize("2025-03-26");
  EXPECT_EQ(session.send(pings),
            R"([{"id":1,"jsonrpc":"2.0","result":{}},{"id":2,"jsonrpc":"2.0","result":{}}])");
  EXPECT_EQ(session.send("[" + std::string(kInitialize) + "]"), initialize_in_batch);
  EXPECT_EQ(session.send(R"([{"jsonrpc":"2.0","method":"a"},{"jsonrpc":"2.0","method":"b"}])"), "");
  // A tool call's answer takes its place in the batch's array, once the call is done.
  EXPECT_EQ(
      session.send(R"([{"jsonrpc":"2.0","id":"c","method":"tools/call","params":{"name":"apps"}},)"
                   R"({"jsonrpc":"2.0","id":"p","method":"ping"}])"),
      R"([{"id":"c","jsonrpc":"2.0","result":{"content":[{"text":"{}","type":"text"}]}},)"
      R"({"id":"p","jsonrpc":"2.0","result":{}}])");
}

TEST(ToolsList, EveryToolOnOnePageSoAnyCursorIsInvalid) {
  Session session;
  session.initialize();
  const std::string listed = session.send(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
  EXPECT_EQ(listed.find("nextCursor"), std::string::npos);
  for (std::string_view cursor : {R"("bogus")", R"("")", "3", "null"}) {
    EXPECT_EQ(session.send(R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{"cursor":)" +
                           std::string(cursor) + "}}"),
              R"({"error":{"code":-32602,"message":"Invalid cursor"},"id":2,"jsonrpc":"2.0"})")
        << cursor;
  }
}

TEST(Instructions, SayExactlyWhichAppsAreKeptAwayFrom) {
  // Built-in identifiers come with their app's name.
  const std::string listed = instructions({"com.example.a", "org.keepassxc.keepassxc"});
  EXPECT_NE(listed.find("only the apps with these bundle identifiers: com.example.a, "
                        "org.keepassxc.keepassxc (KeePassXC)."),
            std::string::npos)
      << listed;
  EXPECT_NE(listed.find("Any other app, a password manager or not, can be seen and operated"),
            std::string::npos);
  EXPECT_NE(instructions({}).find("No app is treated as a password manager"), std::string::npos);
}

// A session whose tool calls run until told to stop, as long typing does: each reports progress
// and waits at a stopping point.
struct LongCalls {
  CallControl control;
  CallQueue calls{control};
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> posted;
  int started = 0;
  int stopped = 0;
  bool release = false;

  Server server{[this](Command) -> Outcome {
                  control.report_progress(1, 3);
                  std::unique_lock lock(mutex);
                  ++started;
                  changed.notify_all();
                  // Looks for a stop between pieces of work, as typing does between chunks.
                  while (!release && !control.stop_requested()) {
                    changed.wait_for(lock, std::chrono::milliseconds(1));
                  }
                  if (control.stop_requested()) {
                    ++stopped;
                    return AgentError{ErrorCode::kFailed, "Stopped after 1 of 3"};
                  }
                  lock.unlock();
                  control.report_progress(3, 3);
                  return json::Value(json::Object{});
                },
                {},
                calls,
                [this](const json::Value& message) {
                  std::lock_guard lock(mutex);
                  posted.push_back(json::to_compact_string(message));
                  changed.notify_all();
                }};

  LongCalls() {
    server.handle(kInitialize);
    posted.clear();
  }
  void wait_started(int count) {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return started == count; }));
  }
  // Wakes the running call; it stops if it was asked to, else it finishes.
  void poke(bool finish) {
    std::lock_guard lock(mutex);
    release = finish;
    changed.notify_all();
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(posted, {});
  }
};

std::string call(std::string_view id, std::string_view meta = "") {
  return R"({"jsonrpc":"2.0","id":)" + std::string(id) +
         R"(,"method":"tools/call","params":{"name":"type","arguments":{"text":"abc"})" +
         std::string(meta) + "}}";
}

std::string cancelled(std::string_view id) {
  return R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" +
         std::string(id) + R"(,"reason":"timed out"}})";
}

TEST(RunningCalls, PingIsAnsweredAtOnceWhileACallRuns) {
  LongCalls session;
  session.server.handle(call("1"));
  session.wait_started(1);
  session.server.handle(R"({"jsonrpc":"2.0","id":"p","method":"ping"})");
  EXPECT_EQ(session.take(), std::vector<std::string>{R"({"id":"p","jsonrpc":"2.0","result":{}})"});
  session.poke(true);
  session.calls.wait_idle();
  EXPECT_EQ(session.take(),
            std::vector<std::string>{R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"{}",)"
                                     R"("type":"text"}],"structuredContent":{}}})"});
}

TEST(RunningCalls, ACancelledCallStopsAndIsNotAnsweredAndTheNextOneRuns) {
  LongCalls session;
  session.server.handle(call("\"a\""));
  session.server.handle(call("\"b\""));
  session.server.handle(call("\"c\""));
  session.wait_started(1);
  // Malformed cancellations and ids of no call are ignored.
  for (std::string_view ignored :
       {cancelled("\"zzz\""), cancelled("null"),
        std::string(R"({"jsonrpc":"2.0","method":"notifications/cancelled"})")}) {
    session.server.handle(ignored);
  }
  session.server.handle(cancelled("\"b\""));  // waiting: never starts
  session.server.handle(cancelled("\"a\""));  // running: stops at its stopping point
  session.wait_started(2);
  EXPECT_EQ(session.stopped, 1);
  EXPECT_TRUE(session.take().empty());
  session.poke(true);
  session.calls.wait_idle();
  const std::vector<std::string> posted = session.take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_NE(posted[0].find(R"("id":"c")"), std::string::npos) << posted[0];
  EXPECT_EQ(session.started, 2);
  // An id already answered is ignored too.
  session.server.handle(cancelled("\"c\""));
  EXPECT_TRUE(session.take().empty());
}

TEST(RunningCalls, ACallSleepingBetweenStepsWakesWhenCancelled) {
  CallControl control;
  CallQueue calls{control};
  std::promise<void> asleep;
  std::vector<std::string> posted;
  Server server{
      [&](Command) -> Outcome {
        asleep.set_value();
        // As wait sleeps between its polls: an hour, unless stopped.
        EXPECT_TRUE(control.sleep_unless_stopped(std::chrono::hours(1)));
        return AgentError{ErrorCode::kFailed, "Stopped"};
      },
      {},
      calls,
      [&](const json::Value& message) { posted.push_back(json::to_compact_string(message)); }};
  server.handle(kInitialize);
  server.handle(call("1"));
  asleep.get_future().wait();
  server.handle(cancelled("1"));
  calls.wait_idle();
  EXPECT_EQ(posted.size(), 1u);  // initialize's answer alone
}

TEST(RunningCalls, StoppingEndsTheRunningCallAndDropsTheRestUnanswered) {
  LongCalls session;
  session.server.handle(call("1"));
  session.server.handle(call("2"));
  session.wait_started(1);
  session.calls.stop();
  EXPECT_EQ(session.stopped, 1);
  EXPECT_EQ(session.started, 1);
  session.server.handle(call("3"));
  session.calls.wait_idle();
  EXPECT_EQ(session.started, 1);
  EXPECT_TRUE(session.take().empty());
}

TEST(RunningCalls, ProgressIsNotifiedUnderTheRequestsTokenOnlyWhenOneIsGiven) {
  for (std::string_view token : {R"("t-1")", "42"}) {
    LongCalls session;
    session.server.handle(call("1", R"(,"_meta":{"progressToken":)" + std::string(token) + "}"));
    session.wait_started(1);
    session.poke(true);
    session.calls.wait_idle();
    const std::vector<std::string> posted = session.take();
    ASSERT_EQ(posted.size(), 3u);
    const auto progress = [&](int done) {
      return R"({"jsonrpc":"2.0","method":"notifications/progress","params":{"message":")" +
             std::to_string(done) + R"( of 3 characters typed","progress":)" +
             std::to_string(done) + R"(,"progressToken":)" + std::string(token) + R"(,"total":3}})";
    };
    EXPECT_EQ(posted[0], progress(1));
    EXPECT_EQ(posted[1], progress(3));
    EXPECT_NE(posted[2].find(R"("result")"), std::string::npos);
  }
  for (std::string_view meta : {"", R"(,"_meta":{})", R"(,"_meta":{"progressToken":null})"}) {
    LongCalls session;
    session.server.handle(call("1", meta));
    session.wait_started(1);
    session.poke(true);
    session.calls.wait_idle();
    EXPECT_EQ(session.take().size(), 1u) << meta;
  }
}

}  // namespace
}  // namespace ombrix::mcp

namespace ombrix::mcp {
namespace {

TEST(Backpressure, SubmittingWaitsWhileTheQueueIsFullAndStoppingEndsTheWait) {
  for (const bool stop : {false, true}) {
    LongCalls session;
    session.server.handle(call("0"));
    session.wait_started(1);
    for (std::size_t i = 1; i <= CallQueue::kMaxWaitingCalls; ++i) {
      session.server.handle(call(std::to_string(i)));
    }
    std::atomic<bool> handed_over = false;
    std::thread reader([&] {
      session.server.handle(call("\"last\""));
      handed_over = true;
    });
    // Nothing can make room while the running call waits: the reader must still be held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(handed_over);
    if (stop) {
      session.calls.stop();
      reader.join();
      EXPECT_TRUE(session.take().empty());
      continue;
    }
    session.poke(true);
    reader.join();
    session.calls.wait_idle();
    const std::vector<std::string> posted = session.take();
    ASSERT_EQ(posted.size(), CallQueue::kMaxWaitingCalls + 2);
    EXPECT_NE(posted.back().find(R"("id":"last")"), std::string::npos);
  }
}

TEST(LineLimit, NoAnswerIsLongerThanALineAReaderAccepts) {
  constexpr std::size_t kLimit = LineReader::kMaxLineBytes;
  const auto tool_call = [](int id) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
           R"(,"method":"tools/call","params":{"name":"apps"}})";
  };
  {
    // Text and structured content: twice 9 MiB.
    Session session;
    session.initialize("2025-06-18");
    json::Object large;
    large.set("apps", std::string(9u << 20, 'a'));
    session.handlers.answer = json::Value(std::move(large));
    const std::string answer = session.send(tool_call(1));
    EXPECT_LE(answer.size(), kLimit);
    EXPECT_NE(answer.find(R"("isError":true)"), std::string::npos);
    EXPECT_NE(answer.find("The result would be longer than the 16777216 bytes a message may hold"),
              std::string::npos);
  }
  Session session;
  session.initialize("2025-03-26");
  json::Object large;
  large.set("apps", std::string(1u << 20, 'a'));
  session.handlers.answer = json::Value(std::move(large));
  // Twenty answers of 1 MiB: the first that fit are kept, each later one is left out.
  std::string batch = "[" + tool_call(1);
  for (int id = 2; id <= 20; ++id) batch += "," + tool_call(id);
  const std::string answer = session.send(batch + "]");
  EXPECT_LE(answer.size(), kLimit);
  const std::optional<json::Value> parsed = json::parse(answer);
  ASSERT_TRUE(parsed && parsed->is_array());
  const json::Array& answers = parsed->as_array();
  ASSERT_EQ(answers.size(), 20u);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const json::Object& each = answers[i].as_object();
    EXPECT_EQ(each.find("id")->to_double(), static_cast<double>(i + 1));
    if (each.contains("result")) {
      EXPECT_EQ(kept, i) << "an answer after one left out";
      ++kept;
    } else {
      EXPECT_EQ(json::to_compact_string(*each.find("error")),
                R"({"code":-32603,"message":"Answer left out: the batch's answers would be )"
                R"(longer than 16777216 bytes"})");
    }
  }
  EXPECT_EQ(kept, 15u);

  // So many messages that even their errors could not fit: refused before any is served.
  std::string tiny = "[1";
  for (int i = 1; i < 200'000; ++i) tiny += ",1";
  EXPECT_EQ(session.send(tiny + "]"),
            R"({"error":{"code":-32600,"message":"A batch of 200000 messages could be answered )"
            R"(with more than 16777216 bytes: send fewer at a time"},"id":null,"jsonrpc":"2.0"})");
}

}  // namespace
}  // namespace ombrix::mcp
