// The built agent against applications of each toolkit from Debian's packages:
// the same checks on every one, so that the next application a user opens
// behaves like the ones tested. Runs in scripts/linux-session.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "desktop_harness.h"
#include "json/writer.h"
#include "suite_processes.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// A request that does not come back within this long has hung the agent.
constexpr auto kWatchdog = 10s;
// Opening a dialog (or loading a page again) and reading the state after it:
// the toolkit announces its new elements while the agent reads, the case that
// deadlocked.
constexpr int kRounds = 20;

struct Shown {
  const char* role;
  const char* label;  // empty for the first element of the role
};

struct Application {
  const char* name;
  std::vector<std::string> command;
  Shown first;             // what shows once it has started
  Shown clicked;           // a button clicked by its element number; empty role for none
  Shown after_click;       // what that click shows
  Shown typing;            // where it takes typing
  std::size_t menu_items;  // the menu bar's: items of closed menus are never listed
  // A key with command and shift that changes the interface (a dialog, a page
  // loaded again), and what shows after it; empty key for none.
  const char* round_key;
  Shown round_shows;
  // Its menu bar (none: `menu` answers not_found), and the menu paths that select all the text
  // and make it uppercase (none: the menus are only listed).
  bool menu_bar;
  std::vector<std::string> select_all;
  std::vector<std::string> upper_case;
};

void PrintTo(const Application& application, std::ostream* out) {
  *out << application.name;
}

// Stands for the suite's home folder in a command.
constexpr const char* kHome = "{home}";

const Application kApplications[] = {
    {"gtk3_editor",
     {"mousepad", "--disable-server"},
     {"TextArea", ""},
     {"", ""},
     {"", ""},
     {"TextArea", ""},
     6,
     "s",
     {"Button", "Cancel"},
     true,
     {"Edit", "Select All"},
     {"Edit", "Convert", "To Uppercase"}},
    {"gtk4_demo",
     {"gtk4-demo"},
     {"Button", "Search"},
     {"Button", "Search"},
     {"TextField", ""},
     {"TextField", ""},
     0,
     "",
     {"", ""},
     false,
     {},
     {}},
    {"qt5_editor",
     {"featherpad"},
     {"TextArea", ""},
     {"", ""},
     {"", ""},
     {"TextArea", ""},
     5,
     "s",
     {"Button", "Cancel"},
     true,
     {"Edit", "Select All"},
     {"Edit", "To Upper Case"}},
    {"gecko_browser",
     {"firefox-esr", "--no-remote", "--new-instance", "--profile", kHome,
      "file://" OMBRIX_TEXT_PAGE},
     {"StaticText", "clicked 0"},
     {"Button", "Count"},
     {"StaticText", "clicked 1"},
     {"TextArea", "Notes"},
     0,
     "r",
     {"StaticText", "clicked 0"},
     true,
     {},
     {}},
    // Typing shows in the paragraph under the caret; the body takes no value. Its menu bar
    // is there twice, its own and GTK's, both marked showing: only GTK's has an area.
    {"office_writer",
     {"libreoffice", "--writer", "--norestore", "-env:UserInstallation=file://{home}/office"},
     {"TextArea", ""},
     {"", ""},
     {"", ""},
     {"TextArea", ""},
     11,
     "s",
     {"Button", "Cancel"},
     true,
     {"Edit", "Select All"},
     {"Format", "Text", "UPPERCASE"}},
};

// Whether `menus`, as `menu` lists them, hold `path` title by title.
bool lists_path(const json::Array& menus, const std::vector<std::string>& path) {
  const json::Array* level = &menus;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const json::Value* found = nullptr;
    for (const json::Value& item : *level) {
      if (text(item, "title") == path[i]) found = &item;
    }
    if (!found) return false;
    if (i + 1 == path.size()) return true;
    const json::Value* below = found->as_object().find("items");
    if (!below) return false;
    level = &below->as_array();
  }
  return false;
}

class ApplicationsTest : public ::testing::TestWithParam<Application> {
 protected:
  static void SetUpTestSuite() { home_.emplace("ombrix-applications"); }
  static void TearDownTestSuite() { home_.reset(); }

  json::Value state() {
    const json::Value response = agent_.request(R"({"cmd":"state","screenshot":false})", kWatchdog);
    EXPECT_EQ(member(response, "ok"), json::Value(true)) << json::to_compact_string(response);
    return member(response, "result");
  }
  // The element taking typing, once the state shows it.
  std::optional<json::Value> text_element(const json::Value& shown) {
    return find_element(shown, GetParam().typing.role, GetParam().typing.label);
  }
  std::optional<json::Value> state_showing(const Shown& wanted, std::chrono::milliseconds timeout) {
    return agent_.state_when(
        [&](const json::Value& result) {
          return find_element(result, wanted.role, wanted.label).has_value();
        },
        timeout);
  }

  // The front window moved and resized as asked, as the next window list says too.
  void check_window_actions() {
    const json::Value before = state();
    const json::Value* window = window_of(before, frontmost_pid(before));
    ASSERT_NE(window, nullptr);
    const std::string request =
        R"({"cmd":"window","window":)" + std::to_string(std::llround(number(*window, "id")));
    // Resized first: a window that fills the screen is kept on it when moved.
    agent_.result(request + R"(,"action":"resize","width":900,"height":640})");
    const json::Value moved = agent_.result(request + R"(,"action":"move","x":60,"y":40})");
    const json::Value& bounds = member(moved, "bounds");
    EXPECT_NEAR(number(bounds, "x"), 60, 1);
    EXPECT_NEAR(number(bounds, "y"), 40, 1);
    EXPECT_NEAR(number(bounds, "width"), 900, 1);
    EXPECT_NEAR(number(bounds, "height"), 640, 1);
    const json::Value after = state();
    const json::Value* listed = window_of(after, frontmost_pid(after));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(member(*listed, "bounds"), bounds);
  }

  // The menu bar is listed; where the paths are known, the text is selected and made uppercase
  // through the menus.
  void check_menus() {
    const Application& application = GetParam();
    const json::Value listed = agent_.request(R"({"cmd":"menu"})", kWatchdog);
    if (!application.menu_bar) {
      EXPECT_EQ(text(member(listed, "error"), "code"), "not_found");
      return;
    }
    ASSERT_EQ(member(listed, "ok"), json::Value(true)) << json::to_compact_string(listed);
    const json::Array& menus = member(member(listed, "result"), "menus").as_array();
    ASSERT_FALSE(menus.empty());
    if (application.select_all.empty()) return;
    // Listed as they are pressed: through the closed menus' items.
    for (const std::vector<std::string>& path : {application.select_all, application.upper_case}) {
      EXPECT_TRUE(lists_path(menus, path)) << json::to_compact_string(json::Value(menus));
    }
    const auto press = [&](const std::vector<std::string>& path) {
      json::Array titles(path.begin(), path.end());
      const json::Value pressed =
          agent_.request(R"({"cmd":"menu","path":)" +
                             json::to_compact_string(json::Value(std::move(titles))) + "}",
                         kWatchdog);
      EXPECT_EQ(member(pressed, "ok"), json::Value(true)) << json::to_compact_string(pressed);
    };
    agent_.result(R"({"cmd":"type","text":" menu words"})");
    ASSERT_TRUE(agent_.state_when([](const json::Value& result) {
      for (const json::Value& element : elements_of(result)) {
        if (text_of(element).find("menu words") != std::string::npos) return true;
      }
      return false;
    })) << "the typed text did not show";
    press(application.select_all);
    press(application.upper_case);
    EXPECT_TRUE(agent_.state_when([](const json::Value& result) {
      for (const json::Value& element : elements_of(result)) {
        if (text_of(element).find("MENU WORDS") != std::string::npos) return true;
      }
      return false;
    })) << "the text did not become uppercase";
  }

  static std::optional<testing::SuiteHome> home_;
  DesktopAgent agent_;
};

std::optional<testing::SuiteHome> ApplicationsTest::home_;

TEST_P(ApplicationsTest, ListsWhatIsOnScreenAndTakesInput) {
  const Application& application = GetParam();
  LaunchedApp app(home_->command(application.command));
  std::optional<json::Value> shown = agent_.state_when(
      [&](const json::Value& result) {
        return testing::started_by(static_cast<pid_t>(frontmost_pid(result)), app.pid()) &&
               find_element(result, application.first.role, application.first.label);
      },
      40s);
  ASSERT_TRUE(shown) << application.name << " never showed its " << application.first.role;

  // Every listed frame starts inside the application's window, where its pixels are.
  const json::Value* window = window_of(*shown, frontmost_pid(*shown));
  ASSERT_NE(window, nullptr);
  const json::Value bounds = member(*window, "bounds");
  std::size_t enabled = 0;
  for (const json::Value& element : elements_of(*shown)) {
    const json::Value& frame = member(element, "frame");
    EXPECT_TRUE(number(frame, "x") >= number(bounds, "x") &&
                number(frame, "y") >= number(bounds, "y") &&
                number(frame, "x") < number(bounds, "x") + number(bounds, "width") &&
                number(frame, "y") < number(bounds, "y") + number(bounds, "height"))
        << json::to_compact_string(element) << " outside " << json::to_compact_string(bounds);
    if (!element.as_object().find("disabled")) ++enabled;
  }
  EXPECT_GT(enabled, elements_of(*shown).size() / 2) << "most controls shown disabled";
  std::size_t menu_items = 0;
  for (const json::Value& element : elements_of(*shown)) {
    menu_items += text(element, "role") == "MenuItem";
  }
  EXPECT_LE(menu_items, application.menu_items) << "items of closed menus are listed";

  // A click by element number reaches its element.
  if (*application.clicked.role) {
    const std::optional<json::Value> button =
        find_element(*shown, application.clicked.role, application.clicked.label);
    ASSERT_TRUE(button);
    agent_.result(element_request("click", *button, *shown));
    shown = state_showing(application.after_click, 15s);
    ASSERT_TRUE(shown) << "the click on " << application.clicked.label << " did not arrive";
  }
  shown = state_showing(application.typing, 15s);
  ASSERT_TRUE(shown) << "no " << application.typing.role << " to type into";
  agent_.result(element_request("click", *text_element(*shown), *shown));
  agent_.result(R"({"cmd":"type","text":"Grüße 1"})");
  shown = agent_.state_when([&](const json::Value& result) {
    for (const json::Value& element : elements_of(result)) {
      if (text_of(element).find("Grüße 1") != std::string::npos) return true;
    }
    return false;
  });
  ASSERT_TRUE(shown) << "typed text not read back";

  // A value set is read back, or the agent says it could not set it.
  const json::Value set = agent_.request(
      element_request("setValue", *text_element(*shown), *shown, R"(,"value":"set here")"),
      kWatchdog);
  if (member(set, "ok") == json::Value(true)) {
    shown = agent_.state_when([&](const json::Value& result) {
      const std::optional<json::Value> field = text_element(result);
      return field && text_of(*field) == "set here";
    });
    EXPECT_TRUE(shown) << "setValue answered ok, but the value did not change";
  }

  check_window_actions();
  check_menus();
  if (HasFailure() || !*application.round_key) return;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    agent_.request(std::string(R"({"cmd":"key","key":")") + application.round_key +
                       R"(","modifiers":["command","shift"]})",
                   kWatchdog);
    // Read while the application builds its new elements, then until they show.
    state();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool changed = false;
    while (!changed && std::chrono::steady_clock::now() < deadline) {
      changed = find_element(state(), application.round_shows.role, application.round_shows.label)
                    .has_value();
    }
    ASSERT_TRUE(changed) << "the interface did not change";
    agent_.request(R"({"cmd":"key","key":"escape"})", kWatchdog);
    state();
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Toolkits, ApplicationsTest, ::testing::ValuesIn(kApplications),
                         [](const ::testing::TestParamInfo<Application>& each) {
                           return std::string(each.param.name);
                         });

}  // namespace
}  // namespace ombrix::test
