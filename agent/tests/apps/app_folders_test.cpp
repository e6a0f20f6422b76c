#include "desktop/apps/app_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "adapters/simulated_mac/simulated_mac.h"

namespace ombrix::desktop {
namespace {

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

// Application folders as the simulated Mac's workspace lists them: the
// scene's bundle paths are its files.
sim::Scene scene_with(std::vector<std::string> paths) {
  sim::Scene scene;
  for (std::string& path : paths) scene.bundles.emplace_back(std::move(path), std::nullopt);
  return scene;
}

TEST(FindAppBundle, FindsByCaseInsensitiveStemInFolderOrder) {
  sim::SimulatedMac mac(scene_with({
      "/Apps/Calculator.app", "/System/Calculator.app", "/System/Notes.app", "/System/Loud.APP",
      "/System/Plain/Contents",
      "/System/\xCE\x9F\xCE\xA3.app",  // ΟΣ
      "/System/File.app",              // a file, still matched by name
  }));
  const std::vector<std::string> folders = {"/missing", "/Apps", "/System"};

  struct Case {
    std::string_view requested;
    std::optional<std::string> name;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"Calculator", "Calculator", "/Apps/Calculator.app"},
      {"calculator", "Calculator", "/Apps/Calculator.app"},
      {"Calculator.app", "Calculator", "/Apps/Calculator.app"},
      {"CALCULATOR.app.app", "Calculator", "/Apps/Calculator.app"},
      {"notes", "Notes", "/System/Notes.app"},
      {"\xCE\xBF\xCE\xA3", "\xCE\x9F\xCE\xA3", "/System/\xCE\x9F\xCE\xA3.app"},
      {"file", "File", "/System/File.app"},
      {"Loud", std::nullopt, std::nullopt},
      {"Plain", std::nullopt, std::nullopt},
      {"Calculator.APP", std::nullopt, std::nullopt},
      {"../Apps/Calculator", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = find_app_bundle(mac, c.requested, folders);
    EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, c.name) << c.requested;
    EXPECT_EQ(found ? std::optional(found->path) : std::nullopt, c.path) << c.requested;
  }
}

TEST(FindAppBundle, InvalidUtf8EntryNamesAreComparedWithReplacement) {
  sim::SimulatedMac mac(scene_with({"/Apps/Bad\xFF.app"}));
  const std::vector<std::string> folders = {"/Apps"};
  const auto found = find_app_bundle(mac, "bad\xEF\xBF\xBD", folders);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->name, "Bad\xEF\xBF\xBD");
  EXPECT_EQ(found->path, "/Apps/Bad\xFF.app");  // the listed name, not the replaced one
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
}  // namespace ombrix::desktop
