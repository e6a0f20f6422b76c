#include "desktop/apps/app_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "sim_fixture.h"

namespace ombrix::actions_test {
namespace {

constexpr std::string_view kAppsScene = R"json({
  "displays": [{"id": 1, "bounds": [0, 0, 1600, 1000], "pixelWidth": 1600, "main": true}],
  "apps": [
    {"pid": 10, "name": "Editor", "bundleId": "com.example.editor"},
    {"pid": 11, "name": "Menu Helper", "bundleId": "com.example.helper", "policy": 1},
    {"pid": 12, "name": "Daemon", "bundleId": "com.example.daemon", "policy": 2},
    {"pid": 13, "name": "Gone", "bundleId": "com.example.gone", "terminated": true},
    {"pid": 20, "name": "Vault", "bundleId": "com.example.vault"},
    {"pid": 30, "name": "\u0394\u03a3", "bundleId": "com.example.greek", "hidden": true},
    {"pid": 31, "name": "editor", "bundleId": "com.example.editor2"},
    {"pid": 40, "name": null, "bundleId": null},
    {"pid": 50, "name": "Stubborn", "bundleId": "com.example.stubborn", "activates": false}
  ],
  "frontmost": 20,
  "bundles": {
    "/Applications/Editor.app": "com.example.editor",
    "/Applications/Vault.app.app": "com.example.vault",
    "/Applications/Broken.app": "com.example.broken"
  },
  "openFails": ["file:///Applications/Broken.app", "https://fails.example/"]
})json";

class AppCommandsTest : public SimFixture {
 protected:
  void SetUp() override {
    load(kAppsScene);
    configure_vault();
  }
};

TEST_F(AppCommandsTest, AppsListsRegularRunningAppsInOrder) {
  EXPECT_EQ(
      text(desktop::apps(context())),
      R"({"apps":[)"
      R"({"active":false,"bundleId":"com.example.editor","hidden":false,"name":"Editor","passwordManager":false,"pid":10},)"
      R"({"active":true,"bundleId":"com.example.vault","hidden":false,"name":"Vault","passwordManager":true,"pid":20},)"
      R"({"active":false,"bundleId":"com.example.greek","hidden":true,"name":"ΔΣ","passwordManager":false,"pid":30},)"
      R"({"active":false,"bundleId":"com.example.editor2","hidden":false,"name":"editor","passwordManager":false,"pid":31},)"
      R"({"active":false,"bundleId":"","hidden":false,"name":"","passwordManager":false,"pid":40},)"
      R"({"active":false,"bundleId":"com.example.stubborn","hidden":false,"name":"Stubborn","passwordManager":false,"pid":50}]})");
}

TEST_F(AppCommandsTest, AppsMarksNoneActiveWithoutARegularFrontmostApp) {
  for (std::optional<desktop::Pid> frontmost :
       {std::optional<desktop::Pid>(), std::optional<desktop::Pid>(11)}) {
    scene().frontmost = frontmost;
    const std::string listing = text(desktop::apps(context()));
    EXPECT_EQ(listing.find(R"("active":true)"), std::string::npos) << listing;
  }
}

TEST_F(AppCommandsTest, OpenLinks) {
  struct Case {
    OpenCommand command;
    std::string answer;
    std::vector<std::string> opened;  // URLs handed to the workspace
  };
  const Case cases[] = {
      {{std::nullopt, std::nullopt, "https://example.com/A?b=C"},
       R"({"opened":"https://example.com/A?b=C"})",
       {"https://example.com/A?b=C"}},
      {{std::nullopt, std::nullopt, "HTTP://Example.com/"},
       R"({"opened":"HTTP://Example.com/"})",
       {"HTTP://Example.com/"}},
      // The link decides; the name is ignored.
      {{"Editor", std::nullopt, "http://x.example/"},
       R"({"opened":"http://x.example/"})",
       {"http://x.example/"}},
      {{std::nullopt, std::nullopt, "file:///etc/passwd"},
       "bad_request: Only http and https links can be opened",
       {}},
      {{std::nullopt, std::nullopt, "mailto:a@example.com"},
       "bad_request: Only http and https links can be opened",
       {}},
      {{std::nullopt, std::nullopt, " https://example.com/"},
       "bad_request: Only http and https links can be opened",
       {}},
      {{std::nullopt, std::nullopt, "https://exa mple.com/"},
       "bad_request: https://exa mple.com/ is not a link",
       {}},
      {{std::nullopt, std::nullopt, "https://fails.example/"},
       "failed: Could not open https://fails.example/",
       {"https://fails.example/"}},
      {{std::nullopt, std::nullopt, std::nullopt},
       "bad_request: name, bundleId or url is required",
       {}},
  };
  for (const Case& c : cases) {
    load(kAppsScene);
    EXPECT_EQ(text(desktop::open(context(), c.command)), c.answer);
    std::vector<std::string> opened;
    for (const json::Object& record : records()) opened.push_back(record.find("url")->as_string());
    EXPECT_EQ(opened, c.opened) << c.answer;
  }
}

TEST_F(AppCommandsTest, OpenByBundleIdentifier) {
  struct Case {
    std::string bundle_id;
    std::string answer;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"com.example.editor",
       R"({"opened":{"bundleId":"com.example.editor","name":"Editor"}})",
       {"file:///Applications/Editor.app"}},
      // The last path component loses every ".app".
      {"com.example.vault", "password_manager: com.example.vault is a password manager", {}},
      // Launch Services finds an app whatever the letter case of the identifier asked for.
      {"COM.Example.VAULT", "password_manager: COM.Example.VAULT is a password manager", {}},
      {"com.example.EDITOR",
       R"({"opened":{"bundleId":"com.example.EDITOR","name":"Editor"}})",
       {"file:///Applications/Editor.app"}},
      {"com.example.vault ", "not_found: No app com.example.vault  is installed", {}},
      {"com.example.missing", "not_found: No app com.example.missing is installed", {}},
      {"com.example.broken", "failed: Could not open Broken", {"file:///Applications/Broken.app"}},
  };
  for (const Case& c : cases) {
    load(kAppsScene);
    configure_vault();
    EXPECT_EQ(text(desktop::open(context(), OpenCommand{std::nullopt, c.bundle_id, std::nullopt})),
              c.answer);
    std::vector<std::string> opened;
    for (const json::Object& record : records()) opened.push_back(record.find("url")->as_string());
    EXPECT_EQ(opened, c.opened) << c.bundle_id;
  }
  context().password_managers.clear();
  EXPECT_EQ(
      text(desktop::open(context(), OpenCommand{std::nullopt, "com.example.vault", std::nullopt})),
      R"({"opened":{"bundleId":"com.example.vault","name":"Vault"}})");
}

// Installed bundles in the scene, which the simulated workspace lists as the
// application folders' entries, and a HOME of the test's choosing.
class OpenByNameTest : public AppCommandsTest {
 protected:
  void SetUp() override {
    AppCommandsTest::SetUp();
    const char* home = std::getenv("HOME");
    saved_home_ = home ? std::optional<std::string>(home) : std::nullopt;
    setenv("HOME", "/Users/me", 1);
  }
  void TearDown() override {
    if (saved_home_) {
      setenv("HOME", saved_home_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }

  std::string install(const std::string& folder, const std::string& entry,
                      std::optional<std::string> bundle_id) {
    const std::string path = folder + "/" + entry;
    scene().bundles.emplace_back(path, std::move(bundle_id));
    return path;
  }
  Outcome open_name(const std::string& name) {
    return desktop::open(context(), OpenCommand{name, std::nullopt, std::nullopt});
  }
  std::vector<std::string> opened() {
    std::vector<std::string> urls;
    for (const json::Object& record : records()) urls.push_back(record.find("url")->as_string());
    return urls;
  }
  std::string file_url(const std::string& path) { return mac_->file_url_with_path(path).absolute; }

  const std::vector<std::string> system_ = {"/Applications", "/System/Applications"};
  std::optional<std::string> saved_home_;
};

TEST_F(OpenByNameTest, FindsTheFirstFolderInOrderByName) {
  const std::string first = install(system_[0], "Calculator.app", "com.example.calc");
  install(system_[1], "Calculator.app", "com.example.calc.system");
  const std::string home_app = install("/Users/me/Applications", "Notes.app", "com.example.notes");

  EXPECT_EQ(text(open_name("calculator")),
            R"({"opened":{"bundleId":"com.example.calc","name":"Calculator"}})");
  EXPECT_EQ(text(open_name("Calculator.app")),
            R"({"opened":{"bundleId":"com.example.calc","name":"Calculator"}})");
  EXPECT_EQ(text(open_name("NOTES")),
            R"({"opened":{"bundleId":"com.example.notes","name":"Notes"}})");
  EXPECT_EQ(opened(),
            (std::vector<std::string>{file_url(first), file_url(first), file_url(home_app)}));
}

TEST_F(OpenByNameTest, HomeIsReadAtEachCall) {
  install("/Users/me/Applications", "Notes.app", "com.example.notes");
  EXPECT_EQ(text(open_name("Notes")),
            R"({"opened":{"bundleId":"com.example.notes","name":"Notes"}})");
  setenv("HOME", "/Users/other", 1);
  EXPECT_EQ(text(open_name("Notes")), "not_found: No app named Notes is installed");
  unsetenv("HOME");
  EXPECT_EQ(text(open_name("Notes")), "not_found: No app named Notes is installed");
}

TEST_F(OpenByNameTest, AnswersAndRefusals) {
  install(system_[0], "Plain.app", std::nullopt);
  install(system_[0], "Loud.APP", "com.example.loud");
  install(system_[1], "Safe.app", "com.example.vault");
  install(system_[1], "Stuck.app", "com.example.stuck");
  scene().open_fails.push_back(file_url(system_[1] + "/Stuck.app"));

  struct Case {
    std::string name;
    std::string answer;
  };
  const Case cases[] = {
      // Without an identifier the app cannot be a password manager.
      {"plain", R"({"opened":{"bundleId":null,"name":"Plain"}})"},
      {"Loud", "not_found: No app named Loud is installed"},
      {"Missing.app", "not_found: No app named Missing.app is installed"},
      {"Safe", "password_manager: Safe is a password manager"},
      {"stuck", "failed: Could not open Stuck"},
      {"../System/Safe", "not_found: No app named ../System/Safe is installed"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(open_name(c.name)), c.answer) << c.name;
}

TEST_F(AppCommandsTest, ActivateChoosesAndRefuses) {
  struct Case {
    const char* name;
    ActivateCommand command;
    std::string answer;
    // "unhide <pid>", "activate <pid> <options>", "setValue <pid>" (AXFrontmost, as the
    // activation alone is ignored while Vault is in front).
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"by name, first of two matches",
       {"EDITOR", std::nullopt},
       R"({"activated":{"bundleId":"com.example.editor","name":"Editor","pid":10}})",
       {"unhide 10", "activate 10 1", "setValue 10"}},
      {"by bundle id",
       {std::nullopt, "com.example.editor2"},
       R"({"activated":{"bundleId":"com.example.editor2","name":"editor","pid":31}})",
       {"unhide 31", "activate 31 1", "setValue 31"}},
      {"either member may choose",
       {"Nothing", "com.example.editor2"},
       R"({"activated":{"bundleId":"com.example.editor2","name":"editor","pid":31}})",
       {"unhide 31", "activate 31 1", "setValue 31"}},
      {"hidden app, Unicode name",
       {"\xCE\xB4\xCF\x82", std::nullopt},
       R"({"activated":{"bundleId":"com.example.greek","name":"ΔΣ","pid":30}})",
       {"unhide 30", "activate 30 1", "setValue 30"}},
      {"bundle ids match exactly",
       {std::nullopt, "COM.EXAMPLE.EDITOR"},
       "not_found: COM.EXAMPLE.EDITOR is not running. Open it instead.",
       {}},
      {"accessory apps are not chosen",
       {"Menu Helper", std::nullopt},
       "not_found: Menu Helper is not running. Open it instead.",
       {}},
      {"terminated apps are not chosen",
       {"Gone", std::nullopt},
       "not_found: Gone is not running. Open it instead.",
       {}},
      {"password manager by id",
       {std::nullopt, "com.example.vault"},
       "password_manager: com.example.vault is a password manager",
       {}},
      {"password manager by name",
       {"vault", std::nullopt},
       "password_manager: Vault is a password manager",
       {}},
      {"activation fails",
       {"Stubborn", std::nullopt},
       "failed: Stubborn did not come to the front",
       {"unhide 50", "activate 50 1", "setValue 50"}},
      {"nothing given",
       {std::nullopt, std::nullopt},
       "bad_request: name or bundleId is required",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kAppsScene);
    configure_vault();
    EXPECT_EQ(text(desktop::activate(context(), c.command)), c.answer);
    std::vector<std::string> calls;
    for (const json::Object& record : records()) {
      const std::string& kind = record.find("record")->as_string();
      std::string call = kind + " " + std::to_string(record.find("pid")->as_unsigned());
      if (kind == "activate") call += " " + std::to_string(record.find("options")->as_unsigned());
      calls.push_back(call);
    }
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(AppCommandsTest, ActivateUnhidesTheApp) {
  ASSERT_EQ(text(desktop::activate(context(), ActivateCommand{"\xCE\x94\xCE\xA3", std::nullopt})),
            R"({"activated":{"bundleId":"com.example.greek","name":"ΔΣ","pid":30}})");
  EXPECT_FALSE(scene().find_app(30)->hidden);
  EXPECT_EQ(scene().frontmost, 30);
}

}  // namespace
}  // namespace ombrix::actions_test
