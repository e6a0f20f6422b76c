// The built agent against toolkits with habits of their own: Swing (through the ATK bridge)
// gives the words of labels and table cells only as their names and a scrolled text area's
// whole extents, and Qt 6 registers on the
// accessibility bus only when it finds the bus itself.

#include <gtest/gtest.h>

#include <string>

#include "desktop_harness.h"
#include "json/writer.h"
#include "suite_processes.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

TEST(JavaApplicationsTest, LabelsAndCellsGivenOnlyAsNamesAreListedWithTheirWords) {
  DesktopAgent agent;
  LaunchedApp form({"java",
                    "-Djavax.accessibility.assistive_technologies="
                    "org.GNOME.Accessibility.AtkWrapper",
                    "-cp", "/usr/share/java/java-atk-wrapper.jar", OMBRIX_SWING_FORM});
  const std::optional<json::Value> state = agent.state_when(
      [&](const json::Value& shown) {
        return frontmost_pid(shown) == form.pid() && find_element(shown, "TextField", "");
      },
      60s);
  ASSERT_TRUE(state) << "the Swing form never came up in front";
  for (const char* words : {"Name:", "status: idle", "apple", "pear", "7"}) {
    EXPECT_TRUE(find_element(*state, "StaticText", words))
        << words << " is not listed: " << json::to_compact_string(member(*state, "elements"));
  }
  // The text area's sixty lines scroll in a pane of five: it is listed where it shows.
  const std::optional<json::Value> notes = find_element(*state, "TextArea", "");
  ASSERT_TRUE(notes) << "the text area is not listed";
  const json::Value* window = window_of(*state, form.pid());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(inside(member(*notes, "frame"), member(*window, "bounds")))
      << json::to_compact_string(member(*notes, "frame")) << " outside "
      << json::to_compact_string(member(*window, "bounds"));
}

TEST(Qt6ApplicationsTest, AQt6ApplicationRegistersAndListsItsControls) {
  ombrix::testing::SuiteHome home("ombrix-qt6");
  DesktopAgent agent;
  LaunchedApp linguist({"/usr/lib/qt6/bin/linguist"});
  EXPECT_TRUE(agent.state_when(
      [&](const json::Value& shown) {
        return frontmost_pid(shown) == linguist.pid() && find_element(shown, "MenuItem", "File");
      },
      30s))
      << "the Qt 6 application listed no controls";
}

}  // namespace
}  // namespace ombrix::test
