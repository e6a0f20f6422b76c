// The built agent against toolkits that give an element's words only as its name: Swing's
// labels and table cells (through the ATK bridge), listed as static text with those words.

#include <gtest/gtest.h>

#include <string>

#include "desktop_session.h"
#include "json/writer.h"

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
}

}  // namespace
}  // namespace ombrix::test
