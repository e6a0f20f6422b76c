// Giving way to the person at the computer, through the built agents: the person's input in the
// middle of a long action stops it at its next step; the agent's own events never count.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_process.h"
#include "json_text.h"

namespace ombrix::actions_test {
namespace {

// Editor (pid 10) is frontmost with one window; `extra` adds members.
std::string scene(const std::string& extra) {
  return R"({
    "displays": [{"id": 1, "bounds": [0, 0, 1600, 1000], "pixelWidth": 1600, "main": true}],
    "windows": [
      {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 100,
       "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 400, "Height": 400}}
    ],
    "apps": [{"pid": 10, "name": "Editor", "bundleId": "com.example.editor"}],
    "personIdleSeconds": 30, "frontmost": 10)" +
         extra + "}";
}

constexpr const char* kGiveWay = R"({"cmd":"configure","giveWay":true,"id":0})";
constexpr const char* kGaveWay =
    R"({"error":{"code":"person_active","message":"The person is using the computer: stopped to give way"},"id":1,"ok":false})";

TEST(GiveWayBlackBox, PersonsInputStopsALongAction) {
  const std::string long_text(40, 'x');
  const std::string type = R"({"cmd":"type","text":")" + long_text + R"(","id":1})";
  const std::string drag = R"({"cmd":"drag","fromX":20,"fromY":20,"toX":300,"toY":300,"id":1})";
  const std::string triple = R"({"cmd":"click","x":50,"y":50,"count":3,"id":1})";
  struct Case {
    const char* what;
    bool give_way;
    int person_after_events;  // 0: the person does nothing
    std::string request;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"type stops after its first chunk", true, 2, type, kGaveWay},
      {"a drag stops at its next step", true, 3, drag, kGaveWay},
      {"a triple click stops before its second click", true, 3, triple, kGaveWay},
      {"off by default, the person's input changes nothing", false, 2, type,
       R"({"id":1,"ok":true,"result":{"typed":40}})"},
      {"the agent's own events are not the person's", true, 0, type,
       R"({"id":1,"ok":true,"result":{"typed":40}})"},
      {"nor in a drag", true, 0, drag, R"({"id":1,"ok":true,"result":{}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string change = c.person_after_events == 0
                                   ? std::string()
                                   : R"(, "changes": [{"afterEvents": )" +
                                         std::to_string(c.person_after_events) +
                                         R"(, "personInput": true}])";
    std::vector<std::string> requests;
    if (c.give_way) requests.push_back(kGiveWay);
    requests.push_back(c.request);
    const test::AgentRun run = test::run_agent(scene(change), requests);
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    ASSERT_EQ(run.responses.size(), requests.size());
    EXPECT_EQ(test::text(run.responses.back()), c.answer);
    const std::vector<json::Object> events = run.records("event");
    if (c.answer == kGaveWay && c.request == drag) {
      // Refused mid-drag, it lets go where it began.
      ASSERT_EQ(events.size(), 4u);
      EXPECT_EQ(events.back().find("type")->to_double(), 2.0);
    } else if (c.answer == kGaveWay) {
      EXPECT_EQ(events.size(), static_cast<std::size_t>(c.person_after_events));
    }
  }
}

// `state` tells how long since the person last used keyboard or pointer, only with give-way on,
// and the agent's own click in between does not make it shorter. The password-manager set
// survives a configure that only turns give-way on.
TEST(GiveWayBlackBox, StateReportsThePersonsIdleTime) {
  const std::string state = R"({"cmd":"state","screenshot":false,"elements":false,"id":2})";
  const test::AgentRun run = test::run_agent(
      scene(""), {R"({"cmd":"configure","passwordManagers":["com.example.editor"],"id":0})", state,
                  R"({"cmd":"configure","giveWay":true,"id":1})", state,
                  R"({"cmd":"click","x":50,"y":50,"id":3})",
                  R"({"cmd":"configure","passwordManagers":[],"id":1})",
                  R"({"cmd":"click","x":50,"y":50,"id":3})", state});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 8u);
  EXPECT_EQ(test::text(run.responses[1]).find("personIdleSeconds"), std::string::npos);
  EXPECT_EQ(test::text(run.responses[2]),
            R"({"id":1,"ok":true,"result":{"giveWay":true,"passwordManagers":0}})");
  EXPECT_NE(test::text(run.responses[3]).find(R"("personIdleSeconds":30)"), std::string::npos);
  EXPECT_NE(test::text(run.responses[4]).find(R"("code":"password_manager")"), std::string::npos);
  EXPECT_EQ(test::text(run.responses[6]), R"({"id":3,"ok":true,"result":{"at":{"x":50,"y":50}}})");
  EXPECT_NE(test::text(run.responses[7]).find(R"("personIdleSeconds":30)"), std::string::npos);
}

}  // namespace
}  // namespace ombrix::actions_test
