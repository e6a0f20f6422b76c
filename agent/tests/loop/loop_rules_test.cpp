#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/writer.h"
#include "request_loop.h"

namespace ombrix {
namespace {

// Stands in for the handlers: records what reaches them and answers with `answer`.
struct RecordingDispatch {
  std::vector<Command> received;
  Outcome answer = json::Value(json::Object{});

  Dispatch dispatch() {
    return [this](Command command) {
      received.push_back(std::move(command));
      return answer;
    };
  }
};

std::string respond_text(std::string_view request, RecordingDispatch& handlers) {
  return json::to_compact_string(respond(request, handlers.dispatch()));
}

TEST(LoopRules, ClickCountIsClampedToOneToThree) {
  const std::pair<int, int> counts[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {255, 3}};
  for (const auto& [sent, clicked] : counts) {
    RecordingDispatch handlers;
    respond_text(R"({"cmd":"click","x":1,"y":2,"count":)" + std::to_string(sent) + "}", handlers);
    ASSERT_EQ(handlers.received.size(), 1u);
    EXPECT_EQ(std::get<ClickCommand>(handlers.received[0]).count, clicked) << sent;
  }
}

TEST(LoopRules, EmptyTextIsRefusedBeforeTheHandler) {
  RecordingDispatch handlers;
  EXPECT_EQ(respond_text(R"({"cmd":"type","text":"","id":4})", handlers),
            R"({"error":{"code":"bad_request","message":"text is required"},"id":4,"ok":false})");
  EXPECT_TRUE(handlers.received.empty());

  EXPECT_EQ(respond_text(R"({"cmd":"type","text":" "})", handlers),
            R"({"id":null,"ok":true,"result":{}})");
  ASSERT_EQ(handlers.received.size(), 1u);
  EXPECT_EQ(std::get<TypeCommand>(handlers.received[0]).text, " ");
}

TEST(LoopRules, ConfigureAnswersHowManyNamesWereSentDuplicatesIncluded) {
  RecordingDispatch handlers;
  EXPECT_EQ(respond_text(R"({"cmd":"configure","passwordManagers":["a","a","b"]})", handlers),
            R"({"id":null,"ok":true,"result":{"passwordManagers":3}})");
  EXPECT_EQ(respond_text(R"({"cmd":"configure","id":1})", handlers),
            R"({"id":1,"ok":true,"result":{"passwordManagers":0}})");

  handlers.answer = AgentError{ErrorCode::kFailed, "no"};
  EXPECT_EQ(respond_text(R"({"cmd":"configure","passwordManagers":["a"]})", handlers),
            R"({"error":{"code":"failed","message":"no"},"id":null,"ok":false})");
}

TEST(LoopRules, HandlerOutcomeIsEnvelopedWithTheId) {
  RecordingDispatch handlers;
  json::Object result;
  result.set("z", 1.5);
  result.set("a", "x");
  handlers.answer = json::Value(std::move(result));
  EXPECT_EQ(respond_text(R"({"id":[1],"cmd":"apps"})", handlers),
            R"({"id":[1],"ok":true,"result":{"a":"x","z":1.5}})");
  handlers.answer = AgentError{ErrorCode::kPasswordManager, "Vault is a password manager"};
  EXPECT_EQ(respond_text(R"({"cmd":"activate","name":"Vault","id":"q"})", handlers),
            R"({"error":{"code":"password_manager","message":"Vault is a password manager"},)"
            R"("id":"q","ok":false})");
}

// The id is taken out before decoding, so it never reaches a command's members.
TEST(LoopRules, IdIsNotAMemberOfTheCommand) {
  RecordingDispatch handlers;
  respond_text(R"({"cmd":"click","id":5,"element":1,"snapshot":2})", handlers);
  ASSERT_EQ(handlers.received.size(), 1u);
  EXPECT_EQ(std::get<ClickCommand>(handlers.received[0]).target, Target(ElementTarget{1, 2}));
}

struct EchoCase {
  std::string id_text;
  std::string echoed;
};

TEST(LoopRules, IdIsEchoedWhateverItsType) {
  const EchoCase cases[] = {
      {"1.50", "1.5"},
      {"1e2", "100.0"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "1.8446744073709552e+19"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"-0", "-0.0"},
      {R"("x")", R"("x")"},
      {"true", "true"},
      {"null", "null"},
      {"[]", "[]"},
      {R"({"b":1,"a":2})", R"({"a":2,"b":1})"},
  };
  for (const auto& [id_text, echoed] : cases) {
    RecordingDispatch handlers;
    EXPECT_EQ(respond_text(R"({"cmd":"Nope","id":)" + id_text + "}", handlers),
              R"({"error":{"code":"bad_request","message":"Unknown command Nope"},"id":)" + echoed +
                  R"(,"ok":false})");
  }
}

TEST(LoopRules, RequestsThatNeverReachAHandler) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"[1,2]",
       R"({"error":{"code":"bad_request","message":"Not a JSON object"},"id":null,"ok":false})"},
      {R"({"cmd":"apps","id":1} x)",
       R"({"error":{"code":"bad_request","message":"Not a JSON object"},"id":null,"ok":false})"},
      {"\u00A0{}",
       R"({"error":{"code":"bad_request","message":"Not a JSON object"},"id":null,"ok":false})"},
      {R"({"id":3})",
       R"({"error":{"code":"bad_request","message":"Unknown command "},"id":3,"ok":false})"},
      {R"({"cmd":5})",
       R"({"error":{"code":"bad_request","message":"Unknown command "},"id":null,"ok":false})"},
      {R"({"cmd":"press","id":1})",
       R"({"error":{"code":"bad_request","message":"Bad press request: missing field `element`"},)"
       R"("id":1,"ok":false})"},
  };
  for (const auto& [request, response] : cases) {
    RecordingDispatch handlers;
    EXPECT_EQ(respond_text(request, handlers), response);
    EXPECT_TRUE(handlers.received.empty()) << request;
  }
}

TEST(LoopRules, DeepNestingIsNotAnObject) {
  RecordingDispatch handlers;
  EXPECT_EQ(
      respond_text(std::string(1'000'000, '['), handlers),
      R"({"error":{"code":"bad_request","message":"Not a JSON object"},"id":null,"ok":false})");
}

}  // namespace
}  // namespace ombrix
