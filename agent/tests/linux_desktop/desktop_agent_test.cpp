// The built agent on a real X11 desktop with AT-SPI, against real GTK
// applications (yad forms), in the headless session of scripts/linux-session.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "desktop_harness.h"
#include "json/writer.h"
#include "screenshot_decoding.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// Two forms side by side: a sign-in form and a password manager's window.
const std::vector<std::string> kSignInForm = {"yad",
                                              "--form",
                                              "--class=SignIn",
                                              "--title=Sign in",
                                              "--geometry=420x260+40+60",
                                              "--field=Name",
                                              "--field=Password:H",
                                              "--field=Remember:CHK",
                                              "--button=Save:0",
                                              "--button=Cancel:1"};
const std::string kVaultCommand =
    "yad --form --class=Vault --title=Vault --geometry=400x300+700+120 --field=Master "
    "--button=Lock:0";

// The form's first plain (not secure) text field.
json::Value name_field(const json::Value& state) {
  for (const json::Value& element : elements_of(state)) {
    if (text(element, "role") == "TextField" && !element.as_object().find("secure")) return element;
  }
  ADD_FAILURE() << "no plain text field";
  return json::Value();
}

// Desktop entries make the forms installed applications with identifiers, as
// bundles on a Mac; the agent and the forms both see them through XDG_DATA_HOME.
class DesktopAgentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_home_ = std::filesystem::temp_directory_path() /
                 ("ombrix-desktop-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data_home_ / "applications");
    std::ofstream(data_home_ / "applications/signin.desktop")
        << "[Desktop Entry]\nType=Application\nName=Sign In Form\nExec=yad --form\n"
           "StartupWMClass=SignIn\n";
    std::ofstream(data_home_ / "applications/vault.desktop")
        << "[Desktop Entry]\nType=Application\nName=Vault\nExec=" << kVaultCommand
        << "\nStartupWMClass=Vault\n";
    ::setenv("XDG_DATA_HOME", data_home_.c_str(), 1);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(data_home_); }

  // The state once `app`'s form is in front with its buttons readable.
  json::Value state_with_form_of(const LaunchedApp& app, std::string_view button) {
    std::optional<json::Value> state = agent_.state_when([&](const json::Value& result) {
      return frontmost_pid(result) == app.pid() && find_element(result, "Button", button);
    });
    if (!state) {
      ADD_FAILURE() << "the form of " << app.pid() << " never came up in front";
      return json::Value();
    }
    return *state;
  }

  // Input reaches an application after the agent answered; tests wait until the state shows
  // it, and past the deadline check the last state read.
  json::Value state_when_ready(const std::function<bool(const json::Value&)>& ready) {
    std::optional<json::Value> state = agent_.state_when(ready);
    return state ? *state : agent_.result(R"({"cmd":"state","screenshot":false})");
  }
  json::Value state_showing(std::string_view role, std::string_view label) {
    return state_when_ready(
        [&](const json::Value& shown) { return find_element(shown, role, label).has_value(); });
  }

  static std::filesystem::path data_home_;
  DesktopAgent agent_;
};

std::filesystem::path DesktopAgentTest::data_home_;

TEST_F(DesktopAgentTest, WindowListFollowsStackingWithOwnersTitlesAndBounds) {
  const json::Value opened = agent_.result(R"({"cmd":"open","name":"vault"})");
  EXPECT_EQ(text(member(opened, "opened"), "bundleId"), "vault");
  std::optional<json::Value> vault_state = agent_.state_when([](const json::Value& state) {
    const json::Value* frontmost = state.as_object().find("frontmost");
    return frontmost && text(*frontmost, "bundleId") == "vault" &&
           find_element(state, "Button", "Lock");
  });
  ASSERT_TRUE(vault_state) << "Vault did not open";
  const double vault_pid = number(member(*vault_state, "frontmost"), "pid");
  // Opened through its desktop entry, Vault is no child of ours.
  const std::unique_ptr<void, std::function<void(void*)>> stop_vault(
      &data_home_, [vault_pid](void*) { ::kill(static_cast<pid_t>(vault_pid), SIGKILL); });

  LaunchedApp form(kSignInForm);
  const json::Value state = state_with_form_of(form, "Save");
  const json::Array& windows = member(state, "windows").as_array();
  ASSERT_EQ(windows.size(), 2U);
  // The newest window is in front.
  EXPECT_EQ(number(windows[0], "pid"), form.pid());
  EXPECT_EQ(text(windows[0], "title"), "Sign in");
  EXPECT_EQ(text(windows[0], "app"), "Sign In Form");
  EXPECT_EQ(text(windows[0], "bundleId"), "signin");
  EXPECT_EQ(number(windows[1], "pid"), vault_pid);
  EXPECT_EQ(text(windows[1], "title"), "Vault");
  // Frames include the window manager's decoration around the requested client area.
  const json::Value& bounds = member(windows[0], "bounds");
  EXPECT_NEAR(number(bounds, "x"), 40, 12);
  EXPECT_NEAR(number(bounds, "y"), 60, 40);
  EXPECT_GE(number(bounds, "width"), 420);
  EXPECT_GE(number(bounds, "height"), 260);
  for (const json::Value& element : elements_of(state)) {
    EXPECT_TRUE(inside(member(element, "frame"), bounds)) << text(element, "role");
  }

  // Activation brings the other application forward, in the list as on screen.
  const json::Value activated = agent_.result(R"({"cmd":"activate","bundleId":"vault"})");
  EXPECT_EQ(number(member(activated, "activated"), "pid"), vault_pid);
  const json::Value after = agent_.result(R"({"cmd":"state","screenshot":false})");
  EXPECT_EQ(number(member(after, "windows").as_array()[0], "pid"), vault_pid);
  EXPECT_EQ(number(member(after, "frontmost"), "pid"), vault_pid);
}

TEST_F(DesktopAgentTest, StateListsTheFormAndPaintsOverThePasswordManager) {
  LaunchedApp vault({"sh", "-c", "exec " + kVaultCommand});
  ASSERT_TRUE(agent_.state_when(
      [&](const json::Value& state) { return frontmost_pid(state) == vault.pid(); }));
  LaunchedApp form(kSignInForm);
  const json::Value listed = state_with_form_of(form, "Save");
  const json::Value* vault_window = window_of(listed, vault.pid());
  ASSERT_NE(vault_window, nullptr);
  const json::Value vault_bounds = member(*vault_window, "bounds");

  agent_.result(R"({"cmd":"configure","passwordManagers":["vault"]})");
  const json::Value state = agent_.result(R"({"cmd":"state","maxEdge":1280})");
  EXPECT_EQ(window_of(state, vault.pid()), nullptr) << "a password manager's window is listed";
  // The fields are titled by the labels beside them.
  for (auto [role, label] : {std::pair{"TextField", "Name"}, std::pair{"TextField", "Password"},
                             std::pair{"CheckBox", "Remember"}, std::pair{"Button", "Save"},
                             std::pair{"Button", "Cancel"}}) {
    EXPECT_TRUE(find_element(state, role, label)) << role << " " << label;
  }
  const std::optional<json::Value> password = find_element(state, "TextField", "Password");
  EXPECT_TRUE(password && password->as_object().find("secure")) << "the password field";

  const json::Value& screenshot = member(state, "screenshot");
  const auto bytes = decode_base64(text(screenshot, "b64"));
  ASSERT_TRUE(bytes);
  const auto image = decode_jpeg(*bytes);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 1280U);
  auto region = [&](const json::Value& bounds) {
    return mean_colour(
        *image, static_cast<std::size_t>(number(bounds, "x")) + 2,
        static_cast<std::size_t>(number(bounds, "y")) + 2,
        static_cast<std::size_t>(number(bounds, "x") + number(bounds, "width")) - 2,
        static_cast<std::size_t>(number(bounds, "y") + number(bounds, "height")) - 2);
  };
  EXPECT_TRUE(near(region(vault_bounds), {128, 128, 128}, 3)) << "the password manager shows";
  // The form is there: its Save button differs from the window around it.
  const json::Value save = *find_element(state, "Button", "Save");
  const json::Value* form_window = window_of(state, form.pid());
  ASSERT_NE(form_window, nullptr);
  EXPECT_FALSE(near(region(member(*form_window, "bounds")), {128, 128, 128}, 3));
  EXPECT_FALSE(near(region(member(save, "frame")), region(member(*form_window, "bounds")), 1));
}

// A password manager's window behind a large form: what the form covers of it shows the form,
// and the form's elements there are marked like every other one.
TEST_F(DesktopAgentTest, MarksAreDrawnOverTheCoveredPartOfAPasswordManagersWindow) {
  LaunchedApp vault({"sh", "-c", "exec " + kVaultCommand});
  ASSERT_TRUE(agent_.state_when(
      [&](const json::Value& state) { return frontmost_pid(state) == vault.pid(); }));
  LaunchedApp form({"yad", "--form", "--class=Big", "--title=Big", "--geometry=1200x700+10+10",
                    "--columns=3", "--field=A", "--field=B", "--field=C", "--field=D", "--field=E",
                    "--field=F", "--field=G", "--field=H", "--field=I", "--field=J", "--field=K",
                    "--field=L", "--button=Done:0"});
  const std::optional<json::Value> listed = agent_.state_when([&](const json::Value& state) {
    return frontmost_pid(state) == form.pid() && find_element(state, "TextField", "L") &&
           window_of(state, vault.pid()) != nullptr;
  });
  ASSERT_TRUE(listed) << "the form never came up in front of the vault";
  const json::Value vault_bounds = member(*window_of(*listed, vault.pid()), "bounds");

  agent_.result(R"({"cmd":"configure","passwordManagers":["vault"]})");
  const json::Value state =
      agent_.result(R"({"cmd":"state","marks":true,"quality":1,"maxEdge":1280})");
  EXPECT_EQ(state.as_object().find("unmarked"), nullptr)
      << json::to_compact_string(state).substr(0, 300);
  const auto image = decode_jpeg(*decode_base64(text(member(state, "screenshot"), "b64")));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 1280U);
  // Every element whose top-left label lies over the vault's window has it drawn there.
  const auto over_vault = [&](double x, double y) {
    return x >= number(vault_bounds, "x") && y >= number(vault_bounds, "y") &&
           x + 20 <= number(vault_bounds, "x") + number(vault_bounds, "width") &&
           y + 14 <= number(vault_bounds, "y") + number(vault_bounds, "height");
  };
  int checked = 0;
  for (const json::Value& element : elements_of(state)) {
    const json::Value& frame = member(element, "frame");
    const double x = number(frame, "x");
    const double y = number(frame, "y");
    if (!over_vault(x, y)) continue;
    ++checked;
    const sim::Rgb fill =
        mean_colour(*image, static_cast<std::size_t>(x) + 2, static_cast<std::size_t>(y) + 12,
                    static_cast<std::size_t>(x) + 8, static_cast<std::size_t>(y) + 14);
    EXPECT_GT(fill.r, fill.g + 100) << "no mark on element " << number(element, "id");
  }
  EXPECT_GT(checked, 0) << "no element of the form lies over the vault's window: "
                        << json::to_compact_string(vault_bounds) << " "
                        << json::to_compact_string(member(state, "elements"));
}

TEST_F(DesktopAgentTest, TypingSettingAndClickingReachTheForm) {
  LaunchedApp form(kSignInForm);
  json::Value state = state_with_form_of(form, "Save");
  agent_.result(element_request("click", name_field(state), state));
  agent_.result(R"({"cmd":"type","text":"Ada Lovelace"})");
  state = state_showing("TextField", "Ada Lovelace");
  ASSERT_TRUE(find_element(state, "TextField", "Ada Lovelace")) << "typed text not read back";

  const json::Value typed = *find_element(state, "TextField", "Ada Lovelace");
  agent_.result(element_request("setValue", typed, state, R"(,"value":"Grace Hopper")"));
  state = state_showing("TextField", "Grace Hopper");
  EXPECT_TRUE(find_element(state, "TextField", "Grace Hopper")) << "set value not read back";

  std::optional<json::Value> password;
  for (const json::Value& element : elements_of(state)) {
    if (element.as_object().find("secure")) password = element;
  }
  ASSERT_TRUE(password) << "no secure field";
  agent_.result(element_request("click", *password, state));
  agent_.result(R"({"cmd":"type","text":"s3cret"})");
  agent_.result(element_request("click", *find_element(state, "CheckBox", "Remember"), state));
  // Focus moves to the check box with the click, which came after the typing: once it has
  // focus, the application has taken all of the input.
  state = state_when_ready([](const json::Value& shown) {
    const std::optional<json::Value> box = find_element(shown, "CheckBox", "Remember");
    return box && box->as_object().find("focused");
  });
  for (const json::Value& element : elements_of(state)) {
    if (element.as_object().find("secure")) {
      EXPECT_EQ(element.as_object().find("value"), nullptr) << "a secure field shows its value";
    }
  }

  agent_.result(element_request("press", *find_element(state, "Button", "Save"), state));
  const std::optional<std::string> output = form.output_after_exit(5s);
  ASSERT_TRUE(output) << "the form did not close on Save";
  EXPECT_EQ(*output, "Grace Hopper|s3cret|TRUE|\n");
}

TEST_F(DesktopAgentTest, UnicodeTypingArrivesWhole) {
  LaunchedApp form(kSignInForm);
  json::Value state = state_with_form_of(form, "Save");
  agent_.result(element_request("click", name_field(state), state));
  const std::string typed = "Grüße, 日本語 ✓ 😀 ŧ€ßŧ";
  agent_.result(R"({"cmd":"type","text":")" + typed + R"("})");
  state = state_when_ready(
      [&](const json::Value& shown) { return text_of(name_field(shown)) == typed; });
  EXPECT_EQ(text_of(name_field(state)), typed) << "Unicode text lost on the way";
}

// Command stands for Control: command-a selects all, so typing replaces it.
TEST_F(DesktopAgentTest, CommandShortcutsReachTheApplicationAsControl) {
  LaunchedApp form(kSignInForm);
  json::Value state = state_with_form_of(form, "Save");
  agent_.result(element_request("click", name_field(state), state));
  agent_.result(R"({"cmd":"type","text":"draft text"})");
  agent_.result(R"({"cmd":"key","key":"a","modifiers":["command"]})");
  agent_.result(R"({"cmd":"type","text":"final"})");
  state = state_when_ready(
      [](const json::Value& shown) { return text_of(name_field(shown)) == "final"; });
  EXPECT_EQ(text_of(name_field(state)), "final");
}

// GTK 3 drops events sent to one window, so input for one process leaves a GTK
// form as it was. Input from the hardware's stream after it still arrives, and
// once it shows, the form has read the events sent before it.
TEST_F(DesktopAgentTest, GtkFormsIgnoreBackgroundInput) {
  LaunchedApp form(kSignInForm);
  json::Value state = state_with_form_of(form, "Save");
  agent_.result(element_request("click", name_field(state), state));
  const json::Value* window = window_of(state, form.pid());
  ASSERT_NE(window, nullptr);
  const std::string background = background_member(*window);
  const json::Value save = member(*find_element(state, "Button", "Save"), "frame");
  agent_.result(R"({"cmd":"type","text":"ignored")" + background + "}");
  agent_.result(R"({"cmd":"click","x":)" +
                std::to_string(static_cast<long>(number(save, "x") + number(save, "width") / 2)) +
                R"(,"y":)" +
                std::to_string(static_cast<long>(number(save, "y") + number(save, "height") / 2)) +
                background + "}");
  agent_.result(R"({"cmd":"type","text":"typed"})");
  state = state_when_ready(
      [](const json::Value& shown) { return text_of(name_field(shown)).ends_with("typed"); });
  EXPECT_EQ(text_of(name_field(state)), "typed");
  EXPECT_FALSE(form.output_after_exit(0ms)) << "the form took a background click on Save";
}

TEST_F(DesktopAgentTest, AnApplicationThatQuitMakesTheSnapshotStale) {
  LaunchedApp form(kSignInForm);
  const json::Value state = state_with_form_of(form, "Save");
  form.kill_now();
  const json::Value response =
      agent_.request(element_request("press", *find_element(state, "Button", "Save"), state));
  EXPECT_EQ(member(response, "ok"), json::Value(false));
  EXPECT_EQ(text(member(response, "error"), "code"), "stale");
}

// After a screen state the agent waits the platform's default again, not the walk's
// short timeout: an application that pauses briefly still gets its press.
// A maximized window lies at the screen's corner; its elements are where GTK 3 says they are,
// not shifted by the window manager's frame.
TEST_F(DesktopAgentTest, AMaximizedWindowsElementsAreClickedWhereTheyAreDrawn) {
  std::vector<std::string> maximized = kSignInForm;
  maximized.emplace_back("--maximized");
  LaunchedApp form(maximized);
  const json::Value state = state_when_ready([&](const json::Value& shown) {
    const json::Value* window = window_of(shown, form.pid());
    return frontmost_pid(shown) == form.pid() && find_element(shown, "Button", "Save") && window &&
           number(member(*window, "bounds"), "y") == 0;
  });
  const json::Value* window = window_of(state, form.pid());
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(number(member(*window, "bounds"), "y"), 0) << "the form is not maximized";
  agent_.result(element_request("click", *find_element(state, "Button", "Save"), state));
  EXPECT_TRUE(form.output_after_exit(5s)) << "the click missed the Save button";
}

TEST_F(DesktopAgentTest, AnApplicationThatAnswersLateAfterAStateStillGetsItsPress) {
  LaunchedApp form(kSignInForm);
  const json::Value state = state_with_form_of(form, "Save");
  ::kill(form.pid(), SIGSTOP);
  std::thread resume([pid = form.pid()] {
    std::this_thread::sleep_for(200ms);
    ::kill(pid, SIGCONT);
  });
  const json::Value response =
      agent_.request(element_request("press", *find_element(state, "Button", "Save"), state));
  resume.join();
  EXPECT_EQ(member(response, "ok"), json::Value(true)) << json::to_compact_string(response);
  EXPECT_TRUE(form.output_after_exit(5s)) << "the form did not close on Save";
}

TEST_F(DesktopAgentTest, AStoppedApplicationKeepsStateWithinItsBudget) {
  LaunchedApp form(kSignInForm);
  state_with_form_of(form, "Save");
  ::kill(form.pid(), SIGSTOP);
  const auto start = std::chrono::steady_clock::now();
  const json::Value response = agent_.request(R"({"cmd":"state","screenshot":false})", 30s);
  const auto took = std::chrono::steady_clock::now() - start;
  ::kill(form.pid(), SIGCONT);
  EXPECT_EQ(member(response, "ok"), json::Value(true));
  // Window reads and the walk each wait at most the 1 s messaging timeout,
  // and the walk stops selecting after 2.5 s.
  EXPECT_LT(took, 6s);
}

// A click that opens a dialog (yad runs the button's command, a second window that comes to the
// front): `wait` sees the screen change well before its timeout, without a new state.
TEST_F(DesktopAgentTest, WaitSeesTheDialogAClickOpens) {
  LaunchedApp form({"yad", "--form", "--class=Opener", "--title=Opener", "--geometry=420x200+40+60",
                    "--field=Open:FBTN", "--button=Close:0",
                    "yad --class=Opened --title=Opened --text=Hello --geometry=300x120+300+300"});
  const json::Value state = state_with_form_of(form, "Close");
  const std::optional<json::Value> open = find_element(state, "Button", "Open");
  ASSERT_TRUE(open) << json::to_compact_string(state);
  agent_.result(element_request("click", *open, state));
  const json::Value waited =
      agent_.result(R"({"cmd":"wait","timeoutMs":10000,"snapshot":)" +
                    json::to_compact_string(member(state, "snapshot")) + "}");
  EXPECT_EQ(member(waited, "changed"), json::Value(true));
  EXPECT_LT(number(waited, "elapsedMs"), 10000);
}

// Status icons are outside the accessibility tree here: both forms of menuExtras say so, with a
// real application running, rather than answer an empty list.
TEST_F(DesktopAgentTest, MenuExtrasSayThisDesktopHasNone) {
  LaunchedApp form(kSignInForm);
  state_with_form_of(form, "Save");
  for (const std::string_view request :
       {R"({"cmd":"menuExtras"})", R"({"cmd":"menuExtras","path":["Sign In Form"]})"}) {
    const json::Value answer = agent_.request(std::string(request));
    EXPECT_EQ(member(answer, "ok"), json::Value(false)) << request;
    EXPECT_EQ(text(member(answer, "error"), "message"), "This desktop has no menu-bar extras")
        << request;
  }
}

// Neither its windows nor its menus are reached once the vault is a password manager.
TEST_F(DesktopAgentTest, APasswordManagersWindowsAndMenusAreLeftAlone) {
  LaunchedApp vault({"sh", "-c", "exec " + kVaultCommand});
  std::optional<double> id;
  ASSERT_TRUE(agent_.state_when([&](const json::Value& state) {
    const json::Value* window = window_of(state, vault.pid());
    if (window) id = number(*window, "id");
    return window != nullptr && frontmost_pid(state) == vault.pid();
  }));
  agent_.result(R"({"cmd":"configure","passwordManagers":["vault"]})");
  const std::string window = R"({"cmd":"window","window":)" + std::to_string(std::llround(*id));
  for (const std::string& request :
       {window + R"(,"action":"move","x":10,"y":10})", window + R"(,"action":"close"})",
        window + R"(,"action":"raise"})", window + R"(,"action":"minimize"})",
        std::string(R"({"cmd":"menu"})"), std::string(R"({"cmd":"menu","path":["File"]})")}) {
    const json::Value answer = agent_.request(request);
    const json::Value* error = answer.as_object().find("error");
    ASSERT_NE(error, nullptr) << request;
    EXPECT_EQ(text(*error, "code"), "password_manager") << request;
  }
  const json::Value after = agent_.result(R"({"cmd":"state","screenshot":false})");
  EXPECT_EQ(window_of(after, vault.pid()), nullptr) << "a password manager's window is listed";
  EXPECT_EQ(::kill(vault.pid(), 0), 0) << "the password manager's window was closed";

  const json::Value unknown = agent_.request(R"({"cmd":"window","window":1,"action":"raise"})");
  const json::Value* error = unknown.as_object().find("error");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(text(*error, "code"), "not_found");
}

}  // namespace
}  // namespace ombrix::test
