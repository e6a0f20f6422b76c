#include "desktop/safeguards/permissions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "desktop/apps/running_app.h"
#include "desktop/safeguards/password_managers.h"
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
  configure(agent.context(), {"a", "b", "a", "", "B"});
  EXPECT_EQ(agent.context().password_managers.size(), 3u);
  EXPECT_TRUE(is_password_manager(agent.context(), ""));
  EXPECT_TRUE(is_password_manager(agent.context(), "A"));

  configure(agent.context(), {"c"});
  EXPECT_FALSE(is_password_manager(agent.context(), "a"));
  EXPECT_TRUE(is_password_manager(agent.context(), "C"));
  EXPECT_EQ(agent.context().password_managers.size(), 1u);

  configure(agent.context(), {});
  EXPECT_TRUE(agent.context().password_managers.empty());
}

// Only ASCII letters fold: the hash and the equality agree on every pair, whatever the lengths
// (the hash reads eight bytes at a time), and nothing else compares equal.
TEST(Configure, OnlyAsciiLetterCaseIsIgnored) {
  test::SimulatedAgent agent("{}");
  const std::string member = "org.keepassxc.KeePassXC-Browser.Helper";
  configure(agent.context(), {member, "\xc3\xa9t\xc3\xa9", "@[`{"});
  std::string upper = member;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(is_password_manager(agent.context(), upper));
  EXPECT_TRUE(is_password_manager(agent.context(), "\xc3\xa9T\xc3\xa9"));
  // \xc3\x89 is the capital of \xc3\xa9: not folded. Neither are the neighbours of the letters.
  EXPECT_FALSE(is_password_manager(agent.context(), "\xc3\x89t\xc3\x89"));
  EXPECT_FALSE(is_password_manager(agent.context(), "`{@["));
  for (std::size_t cut = 0; cut < member.size(); ++cut) {
    EXPECT_FALSE(is_password_manager(agent.context(), std::string_view(upper).substr(0, cut)));
  }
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
