// Finder and the application commands: state within its budget, the application list
// against System Events', opening by name and by link, and activation confirmed by the
// frontmost process System Events names.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "desktop_harness.h"
#include "json/writer.h"
#include "mac_system.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(FinderTest, StateOfAFinderWindowStaysWithinItsBudget) {
  DesktopAgent agent;
  system_output({"open", std::getenv("HOME")}, 20s);
  agent.result(R"({"cmd":"activate","name":"Finder"})");
  EXPECT_EQ(frontmost_process(), "Finder");
  const auto start = Clock::now();
  const json::Value state = agent.result(R"({"cmd":"state"})");
  const auto took = Clock::now() - start;
  // The walk stops after 2.5 s; the capture and encoding come on top.
  EXPECT_LT(took, 5s);
  EXPECT_EQ(text(member(state, "frontmost"), "name"), "Finder");
  EXPECT_FALSE(elements_of(state).empty()) << "Finder's window lists nothing";
  EXPECT_TRUE(screenshot_of(state)) << "the screenshot does not decode";
}

TEST(FinderTest, AppsListsOnlyApplicationProcessesSystemEventsListsAndFinderAmongThem) {
  DesktopAgent agent;
  const std::optional<std::string> listed = osascript(
      R"(set AppleScript's text item delimiters to linefeed
tell application "System Events" to get (unix id of every application process whose background only is false) as text)");
  ASSERT_TRUE(listed);
  std::set<double> expected;
  std::istringstream lines(*listed);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) expected.insert(std::stod(line));
  }
  // System Events also counts agents (menu-bar applications) that are not regular ones.
  const std::optional<std::string> finder = system_output({"pgrep", "-x", "Finder"});
  ASSERT_TRUE(finder);
  bool finder_listed = false;
  for (const json::Value& app : member(agent.result(R"({"cmd":"apps"})"), "apps").as_array()) {
    EXPECT_TRUE(expected.count(number(app, "pid")))
        << text(app, "name") << " is no application process";
    finder_listed = finder_listed || number(app, "pid") == std::stod(*finder);
  }
  EXPECT_TRUE(finder_listed) << "Finder is not listed";
}

TEST(FinderTest, OpenByNameLaunchesAndActivateBringsItForward) {
  DesktopAgent agent;
  // TextEdit opens on a document instead of asking for one.
  system_output({"defaults", "write", "com.apple.TextEdit",
                 "NSShowAppCentricOpenPanelInsteadOfUntitledFile", "-bool", "false"});
  const json::Value opened = agent.result(R"({"cmd":"open","name":"TextEdit"})");
  EXPECT_EQ(text(member(opened, "opened"), "bundleId"), "com.apple.TextEdit");
  std::optional<std::string> pid;
  const auto deadline = Clock::now() + 20s;
  while (!(pid = system_output({"pgrep", "-n", "-x", "TextEdit"})) && Clock::now() < deadline) {
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_TRUE(pid) << "TextEdit did not start";
  bring_forward("com.apple.finder");
  const json::Value activated =
      agent.result(R"({"cmd":"activate","bundleId":"com.apple.TextEdit"})");
  EXPECT_EQ(number(member(activated, "activated"), "pid"), std::stod(*pid));
  EXPECT_EQ(frontmost_process(), "TextEdit");
  system_output({"kill", pid->substr(0, pid->find('\n'))});
}

}  // namespace
}  // namespace ombrix::test
