// The built agent on the simulated Mac: start-up, permissions and configure
// as the host app sees them.

#include <gtest/gtest.h>

#include <string>

#include "agent_process.h"
#include "json/writer.h"
#include "json_text.h"

namespace ombrix {
namespace {

using test::run_agent;
using test::text;

TEST(AgentStartUp, WithoutEventSourceTheAgentDoesNotServe) {
  const test::AgentRun run =
      run_agent(R"({"eventSource": false})", {R"({"cmd":"permissions","id":1})"});
  EXPECT_NE(run.exit_status, 0);
  EXPECT_NE(run.standard_error.find("CGEventSource"), std::string::npos) << run.standard_error;
  EXPECT_TRUE(run.responses.empty());
}

TEST(AgentStartUp, MalformedSceneIsReported) {
  const test::AgentRun run =
      run_agent(R"({"apps": [{"name": "no pid"}]})", {R"({"cmd":"permissions","id":1})"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.standard_error.find("app 0 needs \"pid\""), std::string::npos)
      << run.standard_error;
  EXPECT_TRUE(run.responses.empty());
}

TEST(AgentPermissions, ReportsTheSceneWithoutFailing) {
  struct Case {
    std::string scene;
    std::string result;
  };
  const Case cases[] = {
      {"", R"({"accessibility":true,"locked":false,"screenRecording":true,"secureInput":false})"},
      {R"({"locked": true, "permissions": {"accessibility": false, "screenRecording": false}})",
       R"({"accessibility":false,"locked":true,"screenRecording":false,"secureInput":false})"},
      {R"({"session": null})",
       R"({"accessibility":true,"locked":false,"screenRecording":true,"secureInput":false})"},
  };
  for (const Case& c : cases) {
    const test::AgentRun run = run_agent(c.scene, {R"({"cmd":"permissions","id":7})"});
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    ASSERT_EQ(run.responses.size(), 1u) << c.scene;
    EXPECT_EQ(text(run.responses[0]), R"({"id":7,"ok":true,"result":)" + c.result + "}") << c.scene;
  }
}

TEST(AgentConfigure, AnswersTheCountSentAndLogsNothing) {
  const test::AgentRun run = run_agent(
      "", {R"({"cmd":"configure","passwordManagers":["com.ombrix.sim.vault","a","a"],"id":1})",
           R"({"cmd":"configure","id":2})", R"({"cmd":"configure","passwordManagers":[],"id":3})"});
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  ASSERT_EQ(run.responses.size(), 3u);
  EXPECT_EQ(text(run.responses[0]), R"({"id":1,"ok":true,"result":{"passwordManagers":3}})");
  EXPECT_EQ(text(run.responses[1]), R"({"id":2,"ok":true,"result":{"passwordManagers":0}})");
  EXPECT_EQ(text(run.responses[2]), R"({"id":3,"ok":true,"result":{"passwordManagers":0}})");
  EXPECT_TRUE(run.events.empty());
}

}  // namespace
}  // namespace ombrix
