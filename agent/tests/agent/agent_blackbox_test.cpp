// The built agent on the simulated Mac, spoken to through its pipes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "agent_process.h"
#include "json_text.h"

namespace ombrix::actions_test {
namespace {

// In the default scene Scribe (pid 501) is frontmost, with its window at
// (100, 80) to (1000, 720); Vault's window covers (1050, 300) to (1470, 660).
TEST(AgentBlackBox, EveryActionCommandIsServed) {
  const test::AgentRun run = test::run_agent(
      "", {
              R"({"cmd":"apps","id":1})",
              R"({"cmd":"click","x":400,"y":400,"id":2})",
              R"({"cmd":"drag","fromX":400,"fromY":400,"toX":500,"toY":500,"id":3})",
              R"({"cmd":"scroll","x":400,"y":400,"dy":2,"id":4})",
              R"({"cmd":"key","key":"a","id":5})",
              R"({"cmd":"type","text":"ok","id":6})",
              R"({"cmd":"press","element":1,"snapshot":0,"id":7})",
              R"({"cmd":"setValue","element":1,"snapshot":0,"value":"x","id":8})",
              R"({"cmd":"open","url":"https://example.com/","id":9})",
              R"({"cmd":"activate","name":"navigator","id":10})",
              R"({"cmd":"open","name":"Scribe","id":11})",
          });
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 11u);
  const std::vector<std::string> expected = {
      "",  // apps: checked below
      R"({"id":2,"ok":true,"result":{"at":{"x":400,"y":400}}})",
      R"({"id":3,"ok":true,"result":{}})",
      R"({"id":4,"ok":true,"result":{}})",
      R"({"id":5,"ok":true,"result":{}})",
      R"({"id":6,"ok":true,"result":{"typed":2}})",
      R"({"error":{"code":"not_found","message":"No element with that number in the latest screen state"},"id":7,"ok":false})",
      R"({"error":{"code":"not_found","message":"No element with that number in the latest screen state"},"id":8,"ok":false})",
      R"({"id":9,"ok":true,"result":{"opened":"https://example.com/"}})",
      R"({"id":10,"ok":true,"result":{"activated":{"bundleId":"com.ombrix.sim.navigator","name":"Navigator","pid":502}}})",
      R"({"id":11,"ok":true,"result":{"opened":{"bundleId":"com.ombrix.sim.scribe","name":"Scribe"}}})",
  };
  EXPECT_NE(test::text(run.responses[0]).find(R"("name":"Scribe")"), std::string::npos);
  for (std::size_t i = 1; i < expected.size(); ++i)
    EXPECT_EQ(test::text(run.responses[i]), expected[i]);
  EXPECT_EQ(run.records("event").size(), 3u + 15u + 2u + 2u + 2u);
  EXPECT_EQ(run.records("openURL").size(), 2u);
  EXPECT_EQ(run.records("activate").size(), 1u);
}

// A host app checks what it talks to before anything else, whatever state the Mac is in.
TEST(AgentBlackBox, VersionNamesTheAgentAndTheProtocolRevision) {
  const test::AgentRun run =
      test::run_agent(R"({"locked": true, "permissions": {"accessibility": false}})",
                      {R"({"cmd":"version","id":"v","extra":[1]})", R"({"cmd":"Version"})"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 2u);
  EXPECT_EQ(test::text(run.responses[0]),
            R"({"id":"v","ok":true,"result":{"agent":")" OMBRIX_VERSION R"(","protocol":1}})");
  EXPECT_EQ(
      test::text(run.responses[1]),
      R"({"error":{"code":"bad_request","message":"Unknown command Version"},"id":null,"ok":false})");
}

// The built-in scene's Find dialog moved and resized: the event log shows where it went, in the
// form a scene gives a point and a size.
TEST(AgentBlackBox, TheEventLogShowsAWindowsNewPlaceAndSize) {
  const test::AgentRun run = test::run_agent(
      "", {R"({"cmd":"window","window":104,"action":"move","x":1000,"y":650})",
           R"({"cmd":"window","window":104,"action":"resize","width":300.5,"height":150})"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  std::vector<std::string> values;
  for (const json::Object& record : run.records("setValue")) {
    values.push_back(test::text(*record.find("attribute")) + "=" +
                     test::text(*record.find("value")));
  }
  EXPECT_EQ(values, (std::vector<std::string>{R"("AXPosition"={"point":[1000.0,650.0]})",
                                              R"("AXSize"={"size":[300.5,150.0]})"}));
}

// With the production pause, consecutive posted events lie at least 8 ms apart.
TEST(AgentBlackBox, EventsArePacedByTheRealPause) {
  const test::AgentRun run = test::run_agent(
      "", {
              R"({"cmd":"click","x":400,"y":400,"count":3,"id":1})",
              R"({"cmd":"drag","fromX":400,"fromY":400,"toX":410,"toY":420,"id":2})",
              R"({"cmd":"type","text":"one\ntwo","id":3})",
          });
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const std::vector<json::Object> events = run.records("event");
  ASSERT_EQ(events.size(), 7u + 15u + 6u);
  for (std::size_t i = 1; i < events.size(); ++i) {
    const double gap =
        events[i].find("time")->to_double() - events[i - 1].find("time")->to_double();
    EXPECT_GE(gap, 8e6) << "between events " << i - 1 << " and " << i;
  }
}

TEST(AgentBlackBox, PasswordManagerIsNeverOperated) {
  const test::AgentRun run = test::run_agent(
      "",
      {
          R"({"cmd":"configure","passwordManagers":["com.ombrix.sim.vault"],"id":1})",
          R"({"cmd":"click","x":1100,"y":400,"id":2})",
          R"({"cmd":"drag","fromX":400,"fromY":400,"toX":1100,"toY":400,"id":3})",
          R"({"cmd":"key","key":"v","modifiers":["command"],"background":{"pid":503,"windowId":103},"id":4})",
          R"({"cmd":"activate","name":"VAULT","id":5})",
          R"({"cmd":"open","bundleId":"com.ombrix.sim.vault","id":6})",
      });
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 6u);
  for (std::size_t i = 1; i < 5; ++i) {
    EXPECT_EQ(test::text(*run.responses[i].as_object().find("error")),
              R"({"code":"password_manager","message":"Vault is a password manager"})");
  }
  EXPECT_EQ(
      test::text(*run.responses[5].as_object().find("error")),
      R"({"code":"password_manager","message":"com.ombrix.sim.vault is a password manager"})");
  EXPECT_TRUE(run.events.empty()) << test::text(json::Value(run.events.front()));
}

// The agent reads HOME when asked to open an application by name; the
// simulated Mac lists the scene's bundles as the folders' entries.
TEST(AgentBlackBox, OpensAnApplicationFromTheHomeFolder) {
  const test::AgentRun run =
      test::run_agent(R"({"bundles": {"/Users/zoe/Applications/Zebra Paint.app": null}})",
                      {R"({"cmd":"open","name":"zebra paint","id":1})",
                       R"({"cmd":"open","name":"Nowhere","id":2})"},
                      {{"HOME", "/Users/zoe"}});

  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 2u);
  EXPECT_EQ(test::text(run.responses[0]),
            R"({"id":1,"ok":true,"result":{"opened":{"bundleId":null,"name":"Zebra Paint"}}})");
  EXPECT_EQ(
      test::text(run.responses[1]),
      R"({"error":{"code":"not_found","message":"No app named Nowhere is installed"},"id":2,"ok":false})");
  const std::vector<json::Object> opened = run.records("openURL");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].find("url")->as_string(), "file:///Users/zoe/Applications/Zebra%20Paint.app");
}

}  // namespace
}  // namespace ombrix::actions_test
