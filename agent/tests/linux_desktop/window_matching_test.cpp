// clang-format off
// gtest comes before the X11 headers, whose None macro breaks it.
#include <gtest/gtest.h>
// clang-format on

#include "adapters/linux_desktop/window_matching.h"

#include <vector>

namespace ombrix::linux_desktop {
namespace {

// Which of a process's X windows an AT-SPI window is: the only one, else by title, else by place.
TEST(WindowMatchingTest, TheOnlyWindowElseTheTitleElseTheNearestFrame) {
  const std::vector<WindowCandidate> editor = {
      {11, "notes.txt - Editor", {0, 0, 800, 600}},
      {12, "Find", {300, 200, 300, 120}},
      {13, "notes.txt - Editor", {820, 0, 800, 600}},
  };
  const struct {
    const char* name;
    std::vector<WindowCandidate> candidates;
    const char* title;
    desktop::Rect extents;
    std::optional<Window> client;
  } cases[] = {
      {"the only window, whatever it says",
       {{7, "Other", {0, 0, 10, 10}}},
       "Mine",
       {500, 500, 1, 1},
       7},
      {"no window", {}, "Mine", {0, 0, 1, 1}, std::nullopt},
      {"by title", editor, "Find", {0, 0, 800, 600}, 12},
      {"same title: the nearer frame", editor, "notes.txt - Editor", {818, 2, 800, 600}, 13},
      // GTK 4 measures its window from its own corner and may be titled otherwise.
      {"no title matches: the nearest frame", editor, "Untitled", {310, 190, 300, 120}, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matching_client(c.candidates, c.title, c.extents), c.client);
  }
}

}  // namespace
}  // namespace ombrix::linux_desktop
