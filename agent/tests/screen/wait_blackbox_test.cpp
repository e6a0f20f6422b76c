// Runs the built agent for `wait` on a Mac that changes at a point in time, as the host app
// would: a state, then a wait that answers once the change is there, or at its timeout.

#include <gtest/gtest.h>

#include "agent_process.h"
#include "json/writer.h"
#include "state_scene.h"

namespace ombrix::test {
namespace {

constexpr const char* kState = R"({"cmd":"state","screenshot":false,"id":1})";

std::string text(const json::Value& response, std::string_view member) {
  const json::Value* value = response.as_object().find(member);
  return value != nullptr ? json::to_compact_string(*value) : "<absent>";
}

std::uint64_t elapsed_ms(const json::Value& response) {
  return response.as_object().find("result")->as_object().find("elapsedMs")->as_unsigned();
}

TEST(WaitAgentTest, AnswersAfterAChangeAndAtItsTimeout) {
  const AgentRun changed = run_agent(state_scene(R"(, "changes": [{"during": 2, "atMs": 300,
        "element": {"id": "editor.window", "attributes": {"AXTitle": "Doc 2"}}}])"),
                                     {kState, R"({"cmd":"wait","snapshot":1,"id":2})", kState});
  ASSERT_EQ(changed.responses.size(), 3u) << changed.standard_error;
  EXPECT_EQ(text(changed.responses[1], "ok"), "true");
  const json::Object& result = changed.responses[1].as_object().find("result")->as_object();
  EXPECT_EQ(json::to_compact_string(*result.find("changed")), "true");
  EXPECT_GE(elapsed_ms(changed.responses[1]), 300u);
  EXPECT_LT(elapsed_ms(changed.responses[1]), 2000u);
  // The wait took no snapshot: the next state is the second.
  EXPECT_EQ(text(*changed.responses[2].as_object().find("result"), "snapshot"), "2");
  EXPECT_EQ(text(*changed.responses[2].as_object().find("result"), "window"), R"("Doc 2")");

  const AgentRun quiet =
      run_agent(state_scene(), {kState, R"({"cmd":"wait","timeoutMs":400,"for":"change","id":2})"});
  ASSERT_EQ(quiet.responses.size(), 2u) << quiet.standard_error;
  EXPECT_EQ(json::to_compact_string(
                *quiet.responses[1].as_object().find("result")->as_object().find("changed")),
            "false");
  EXPECT_GE(elapsed_ms(quiet.responses[1]), 400u);
}

// Every poll walks the application on its main thread: against a slow one (20 ms a call, so a
// walk of tens of milliseconds) polls are spaced so that it spends at most a fifth of its time
// answering, instead of one walk after the other. The window's reads count the walks.
TEST(WaitAgentTest, PollsOfASlowApplicationAreSpacedOut) {
  const AgentRun run = run_agent(
      R"({
    "displays": [{"id": 1, "bounds": [0, 0, 1600, 1000], "pixelWidth": 1600, "main": true}],
    "apps": [{"pid": 10, "name": "Editor", "axDelayMs": 20,
              "ax": {"attributes": {"AXFocusedWindow": {"ref": "window"}}}}],
    "frontmost": 10,
    "elements": [
      {"id": "window", "watch": ["AXRole"], "attributes": {"AXRole": "AXWindow",
        "AXChildren": [{"ref": "a"}, {"ref": "b"}, {"ref": "c"}]}},
      {"id": "a", "attributes": {"AXRole": "AXButton", "AXTitle": "A",
        "AXPosition": {"point": [10, 10]}, "AXSize": {"size": [40, 20]}}},
      {"id": "b", "attributes": {"AXRole": "AXButton", "AXTitle": "B",
        "AXPosition": {"point": [60, 10]}, "AXSize": {"size": [40, 20]}}},
      {"id": "c", "attributes": {"AXRole": "AXButton", "AXTitle": "C",
        "AXPosition": {"point": [110, 10]}, "AXSize": {"size": [40, 20]}}}
    ]})",
      {kState, R"({"cmd":"wait","timeoutMs":800,"id":2})"});
  ASSERT_EQ(run.responses.size(), 2u) << run.standard_error;
  EXPECT_EQ(text(run.responses[1], "ok"), "true");
  // One walk for the state; then the wait's first poll and the one at its timeout.
  EXPECT_LE(run.records("read").size(), 3u);
}

// A wait walks an application whose notifications it observes only when one arrives (each of
// the scene's timed changes posts one), else at the fallback rate and at its timeout; one that
// refuses observation is polled every 100 ms. The window's reads count the walks, one of them
// the state's.
TEST(WaitAgentTest, WalksAgainOnlyAfterANotificationUnlessObservationIsRefused) {
  struct Case {
    const char* name;
    const char* app_members;
    const char* changes;
    const char* changed;
    std::size_t min_walks;
    std::size_t max_walks;
    const char* wait = R"({"cmd":"wait","snapshot":1,"timeoutMs":500,"id":2})";
  };
  const Case cases[] = {
      // The first walk and the one at the timeout.
      {"observed and quiet", "", "", "false", 3, 3},
      // The first walk and the one after the notification.
      {"observed and changing", "", R"(, "changes": [{"during": 2, "atMs": 200,
          "element": {"id": "window", "attributes": {"AXTitle": "Doc 2"}}}])",
       "true", 3, 3},
      // Every 100 ms for 500 ms.
      {"refused", R"(, "refusesObservers": true)", "", "false", 6, 7},
      {"refused and changing", R"(, "refusesObservers": true)", R"(, "changes": [{"during": 2,
          "atMs": 200, "element": {"id": "window", "attributes": {"AXTitle": "Doc 2"}}}])",
       "true", 3, 5},
      // Settling: the first walk, the one after the notification, the one 300 ms later.
      {"observed and settling", "", R"(, "changes": [{"during": 2, "atMs": 200,
          "element": {"id": "window", "attributes": {"AXTitle": "Doc 2"}}}])",
       "true", 4, 4, R"({"cmd":"wait","for":"stable","stableMs":300,"timeoutMs":2000,"id":2})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AgentRun run =
        run_agent(std::string(R"({
    "displays": [{"id": 1, "bounds": [0, 0, 1600, 1000], "pixelWidth": 1600, "main": true}],
    "apps": [{"pid": 10, "name": "Editor")") +
                      c.app_members +
                      R"(, "ax": {"attributes": {"AXFocusedWindow": {"ref": "window"}}}}],
    "frontmost": 10,
    "elements": [
      {"id": "window", "watch": ["AXRole"], "attributes": {"AXRole": "AXWindow", "AXTitle": "Doc",
        "AXChildren": [{"ref": "a"}]}},
      {"id": "a", "attributes": {"AXRole": "AXButton", "AXTitle": "A",
        "AXPosition": {"point": [10, 10]}, "AXSize": {"size": [40, 20]}}}
    ])" + c.changes + "}",
                  {kState, c.wait});
    ASSERT_EQ(run.responses.size(), 2u) << run.standard_error;
    EXPECT_EQ(text(*run.responses[1].as_object().find("result"), "changed"), c.changed);
    EXPECT_GE(run.records("read").size(), c.min_walks);
    EXPECT_LE(run.records("read").size(), c.max_walks);
  }
}

TEST(WaitAgentTest, RefusalsAndBadRequests) {
  const AgentRun run = run_agent(
      state_scene(R"(, "frontmost": 30)"),
      {R"({"cmd":"configure","passwordManagers":["com.pm"],"id":0})", R"({"cmd":"wait","id":1})",
       R"({"cmd":"wait","for":"quiet","id":2})", R"({"cmd":"wait","timeoutMs":-1,"id":3})"});
  ASSERT_EQ(run.responses.size(), 4u) << run.standard_error;
  EXPECT_EQ(text(run.responses[1], "error"),
            R"({"code":"password_manager","message":"Vault is a password manager"})");
  EXPECT_EQ(text(run.responses[2], "error"),
            R"({"code":"bad_request","message":"Bad wait request: unknown variant `quiet`, )"
            R"(expected one of `change`, `stable`, `appear`, `disappear`"})");
  EXPECT_EQ(text(run.responses[3], "ok"), "false");
}

}  // namespace
}  // namespace ombrix::test
