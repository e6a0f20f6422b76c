#include "macos/apps/app_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ombrix::macos {
namespace {

namespace fs = std::filesystem;

TEST(TrimAppSuffix, RemovesEveryExactSuffix) {
  struct Case {
    std::string_view name;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {"Notes.app.app", "Notes"},
      {"Notes.app", "Notes"},
      {"Notes.APP", "Notes.APP"},
      {"Notes", "Notes"},
      {".app", ""},
      {"Notes.app ", "Notes.app "},
      {"app", "app"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_app_suffix(c.name), c.trimmed) << c.name;
}

// Real folders in a fresh temporary directory; removed at the end.
class AppFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ombrix-apps-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string folder(const std::string& name) {
    fs::create_directories(root_ / name);
    return (root_ / name).string();
  }
  void make_dir(const std::string& folder_path, const std::string& entry) {
    fs::create_directories(fs::path(folder_path) / entry);
  }

  fs::path root_;
};

TEST_F(AppFoldersTest, FindsByCaseInsensitiveStemInFolderOrder) {
  const std::string first = folder("Applications");
  const std::string second = folder("System");
  make_dir(first, "Calculator.app");
  make_dir(second, "Calculator.app");
  make_dir(second, "Notes.app");
  make_dir(second, "Loud.APP");
  make_dir(second, "Plain");
  make_dir(second, "\xCE\x9F\xCE\xA3.app");  // ΟΣ
  std::ofstream(fs::path(second) / "File.app") << "not a folder, still matched by name";
  const std::vector<std::string> folders = {root_.string() + "/missing", first, second};

  struct Case {
    std::string_view requested;
    std::optional<std::string> name;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"Calculator", "Calculator", first + "/Calculator.app"},
      {"calculator", "Calculator", first + "/Calculator.app"},
      {"Calculator.app", "Calculator", first + "/Calculator.app"},
      {"CALCULATOR.app.app", "Calculator", first + "/Calculator.app"},
      {"notes", "Notes", second + "/Notes.app"},
      {"\xCE\xBF\xCE\xA3", "\xCE\x9F\xCE\xA3", second + "/\xCE\x9F\xCE\xA3.app"},
      {"file", "File", second + "/File.app"},
      {"Loud", std::nullopt, std::nullopt},
      {"Plain", std::nullopt, std::nullopt},
      {"Calculator.APP", std::nullopt, std::nullopt},
      {"../Applications/Calculator", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = find_app_bundle(c.requested, folders);
    EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, c.name) << c.requested;
    EXPECT_EQ(found ? std::optional(found->path) : std::nullopt, c.path) << c.requested;
  }
}

TEST_F(AppFoldersTest, InvalidUtf8EntryNamesAreComparedWithReplacement) {
  const std::string apps = folder("Applications");
  make_dir(apps, "Bad\xFF.app");
  const std::vector<std::string> folders = {apps};
  const auto found = find_app_bundle("bad\xEF\xBF\xBD", folders);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->name, "Bad\xEF\xBF\xBD");
  EXPECT_EQ(found->path, apps + "/Bad\xFF.app");  // the real path, not the replaced name
}

TEST(ApplicationFolders, AddsHomeApplicationsReadAtTheCall) {
  const std::string_view system[] = {"/one", "/two"};
  const char* saved = std::getenv("HOME");
  const std::string saved_home = saved ? saved : "";

  setenv("HOME", "/home/first", 1);
  EXPECT_EQ(application_folders(system),
            (std::vector<std::string>{"/one", "/two", "/home/first/Applications"}));
  setenv("HOME", "/home/second", 1);
  EXPECT_EQ(application_folders(system).back(), "/home/second/Applications");
  setenv("HOME", "/home/bad\xC3", 1);
  EXPECT_EQ(application_folders(system), (std::vector<std::string>{"/one", "/two"}));
  unsetenv("HOME");
  EXPECT_EQ(application_folders(system), (std::vector<std::string>{"/one", "/two"}));

  if (saved) setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace ombrix::macos
