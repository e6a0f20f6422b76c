// clang-format off
// gtest comes before the X11 headers, whose None macro breaks it.
#include <gtest/gtest.h>
// clang-format on

#include "adapters/linux_desktop/desktop_entries.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ombrix::linux_desktop {
namespace {

TEST(DesktopEntriesTest, OnlyTheMainGroupOfAnApplicationCounts) {
  const auto entry = parse_desktop_entry(
      "# comment\n[Desktop Entry]\nType=Application\nName = Text Editor \nName[de]=Editor\n"
      "Exec=edit %F\nStartupWMClass=Edit\n[Desktop Action new]\nName=New Window\nExec=edit -n\n",
      "org.example.Edit");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->id, "org.example.Edit");
  EXPECT_EQ(entry->name, "Text Editor");
  EXPECT_EQ(entry->exec, "edit %F");
  EXPECT_EQ(entry->startup_class, "Edit");
  EXPECT_FALSE(entry->no_display);

  EXPECT_FALSE(parse_desktop_entry("[Desktop Entry]\nType=Link\nName=Site\nURL=x\n", "site"));
  EXPECT_FALSE(parse_desktop_entry("[Desktop Entry]\nType=Application\nName=No command\n", "a"));
  EXPECT_TRUE(parse_desktop_entry("[Desktop Entry]\nType=Application\nName=A\nExec=a\n"
                                  "NoDisplay=true\n",
                                  "a")
                  ->no_display);
}

TEST(DesktopEntriesTest, ExecLinesBecomeArgumentsWithoutFieldCodes) {
  const struct {
    std::string_view exec;
    std::vector<std::string> arguments;
  } cases[] = {
      {"/usr/bin/chromium %U", {"/usr/bin/chromium"}},
      {"yad --form --title=\"Sign in\" --field=Name",
       {"yad", "--form", "--title=Sign in", "--field=Name"}},
      {"\"/opt/My App/run\" --rate=50%% %f", {"/opt/My App/run", "--rate=50%"}},
      {"sh -c \"echo \\\"hi\\\"\"", {"sh", "-c", "echo \"hi\""}},
      {"  spaced   out  ", {"spaced", "out"}},
  };
  for (const auto& c : cases) EXPECT_EQ(exec_arguments(c.exec), c.arguments) << c.exec;
}

TEST(DesktopEntriesTest, TheUsersEntriesComeFirstAndSubfoldersJoinTheId) {
  const auto root = std::filesystem::temp_directory_path() / "ombrix-desktop-entries-test";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "home/applications/kde");
  std::filesystem::create_directories(root / "system/applications");
  auto write = [](const std::filesystem::path& path, const std::string& name) {
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=x\n";
  };
  write(root / "home/applications/edit.desktop", "Mine");
  write(root / "home/applications/kde/view.desktop", "Viewer");
  write(root / "system/applications/edit.desktop", "System's");
  write(root / "system/applications/paint.desktop", "Paint");
  ::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (root / "system").c_str(), 1);

  std::map<std::string, std::string> names;
  for (const DesktopEntry& entry : installed_applications()) names[entry.id] = entry.name;
  EXPECT_EQ(names, (std::map<std::string, std::string>{
                       {"edit", "Mine"}, {"kde-view", "Viewer"}, {"paint", "Paint"}}));
  std::filesystem::remove_all(root);
}

// Read once, kept while no folder changes, and read again when an entry is added or removed,
// in the folders or in a subfolder, or a missing folder appears.
TEST(DesktopEntriesTest, InstalledApplicationsAreReadAgainOnlyWhenAFolderChanged) {
  const auto root = std::filesystem::temp_directory_path() / "ombrix-installed-applications-test";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "system/applications/kde");
  ::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (root / "system").c_str(), 1);
  auto write = [](const std::filesystem::path& path, const std::string& name) {
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=x\n";
  };
  // Folders last changed a while ago, as installed ones are.
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  auto settle = [&] {
    for (const char* folder :
         {"home/applications", "system/applications", "system/applications/kde"}) {
      if (std::filesystem::exists(root / folder)) {
        std::filesystem::last_write_time(root / folder, past);
      }
    }
  };
  InstalledApplications installed;
  auto names = [&] {
    std::vector<std::string> listed;
    for (const DesktopEntry& entry : *installed.entries()) listed.push_back(entry.name);
    std::sort(listed.begin(), listed.end());
    return listed;
  };
  write(root / "system/applications/edit.desktop", "Edit");
  settle();
  EXPECT_EQ(names(), std::vector<std::string>{"Edit"});

  // Rewritten in place, its folder unchanged: what was read stands.
  write(root / "system/applications/edit.desktop", "Rewritten");
  settle();
  EXPECT_EQ(names(), std::vector<std::string>{"Edit"});

  write(root / "system/applications/kde/view.desktop", "View");
  EXPECT_EQ(names(), (std::vector<std::string>{"Rewritten", "View"}));
  // Changed just now: a second change within the clock's tick is seen too.
  write(root / "system/applications/kde/paint.desktop", "Paint");
  EXPECT_EQ(names(), (std::vector<std::string>{"Paint", "Rewritten", "View"}));

  settle();
  std::filesystem::remove(root / "system/applications/edit.desktop");
  EXPECT_EQ(names(), (std::vector<std::string>{"Paint", "View"}));

  std::filesystem::create_directories(root / "home/applications");
  write(root / "home/applications/mine.desktop", "Mine");
  EXPECT_EQ(names(), (std::vector<std::string>{"Mine", "Paint", "View"}));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace ombrix::linux_desktop
