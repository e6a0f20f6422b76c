#include "desktop/safeguards/permissions.h"

#include <gtest/gtest.h>

#include "desktop/safeguards/password_managers.h"
#include "desktop/safeguards/running_app.h"
#include "json/writer.h"
#include "simulated_agent.h"

namespace ombrix::desktop {
namespace {

TEST(Permissions, ReportsEachStateFreshAndNeverFails) {
  test::SimulatedAgent agent(R"({"locked": true, "permissions": {"screenRecording": false}})");
  EXPECT_EQ(json::to_compact_string(permissions(agent.context())),
            R"({"accessibility":true,"locked":true,"screenRecording":false,"secureInput":false})");

  sim::Scene& scene = agent.mac().scene();
  scene.accessibility = false;
  scene.screen_recording = true;
  scene.set_locked(false);
  EXPECT_EQ(json::to_compact_string(permissions(agent.context())),
            R"({"accessibility":false,"locked":false,"screenRecording":true,"secureInput":false})");
}

TEST(Configure, ReplacesTheSetAndCollapsesDuplicates) {
  test::SimulatedAgent agent("{}");
  configure(agent.context(), {"a", "b", "a", ""});
  EXPECT_EQ(agent.context().password_managers.size(), 3u);
  EXPECT_TRUE(is_password_manager(agent.context(), ""));
  EXPECT_FALSE(is_password_manager(agent.context(), "A"));

  configure(agent.context(), {"c"});
  EXPECT_FALSE(is_password_manager(agent.context(), "a"));
  EXPECT_EQ(password_manager_list(agent.context()), std::vector<std::string>{"c"});

  configure(agent.context(), {});
  EXPECT_TRUE(password_manager_list(agent.context()).empty());
}

TEST(RunningApp, RecordsTheApplicationAndOwnsItsHandle) {
  test::SimulatedAgent agent(R"({
    "apps": [{"pid": 7, "name": "Editor", "bundleId": "com.example.editor", "hidden": true},
             {"pid": 8, "name": null, "bundleId": null},
             {"pid": 9, "name": "Gone", "terminated": true}],
    "frontmost": 8})");
  Workspace& workspace = agent.context().platform.workspace;
  {
    std::optional<RunningApp> editor = running_app_for_pid(workspace, 7);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->hidden);
    EXPECT_EQ(json::to_compact_string(app_json(*editor)),
              R"({"bundleId":"com.example.editor","name":"Editor","pid":7})");
    EXPECT_EQ(agent.mac().live_applications(), 1);

    std::optional<RunningApp> front = frontmost_app(workspace);
    ASSERT_TRUE(front);
    EXPECT_EQ(json::to_compact_string(app_json(*front)), R"({"bundleId":"","name":"","pid":8})");
  }
  EXPECT_EQ(agent.mac().live_applications(), 0);
  EXPECT_FALSE(running_app_for_pid(workspace, 9));
  EXPECT_FALSE(running_app_for_pid(workspace, 1234));
  agent.mac().scene().frontmost = std::nullopt;
  EXPECT_FALSE(frontmost_app(workspace));
}

}  // namespace
}  // namespace ombrix::desktop
