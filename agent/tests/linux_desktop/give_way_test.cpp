// Giving way to the person on a real X11 desktop: input from the X server's own keyboard and
// mouse is the person's, while the agent's own (XTEST's devices) never counts; a person's
// pointer stops typing in a real application.

#include <gtest/gtest.h>

// After gtest, whose names Xlib's macros would replace.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "adapters/linux_desktop/x_connection.h"
#include "adapters/linux_desktop/x_device_idle.h"
#include "desktop_harness.h"
#include "json_text.h"
#include "person_input.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// A key, a relative motion and a middle click through XTEST's devices, as the agent posts.
void post_through_xtest(Display* display) {
  const unsigned int shift = XKeysymToKeycode(display, XK_Shift_L);
  XTestFakeKeyEvent(display, shift, True, CurrentTime);
  XTestFakeKeyEvent(display, shift, False, CurrentTime);
  XTestFakeRelativeMotionEvent(display, 1, 0, CurrentTime);
  XTestFakeButtonEvent(display, 2, True, CurrentTime);
  XTestFakeButtonEvent(display, 2, False, CurrentTime);
  XSync(display, False);
}

TEST(DeviceIdleTest, ThePersonsDevicesCountAndXtestsNever) {
  const std::unique_ptr<linux_desktop::XConnection> x = linux_desktop::XConnection::open();
  ASSERT_TRUE(x);
  linux_desktop::XDeviceIdle idle(*x);
  PersonInput person;
  ASSERT_TRUE(person.ready()) << "the X server has no keyboard and pointer besides XTEST's";
  const std::unique_ptr<Display, int (*)(Display*)> agent(XOpenDisplay(nullptr), XCloseDisplay);
  ASSERT_TRUE(agent);

  const struct {
    const char* name;
    void (PersonInput::*act)();
  } kInputs[] = {{"key", &PersonInput::tap_shift},
                 {"button", &PersonInput::click_middle},
                 {"motion", &PersonInput::nudge_pointer}};
  for (const auto& kind : kInputs) {
    SCOPED_TRACE(kind.name);
    (person.*kind.act)();
    const std::optional<double> fresh = idle.seconds_since_input();
    ASSERT_TRUE(fresh) << "no idle time read";
    EXPECT_LT(*fresh, 0.25) << "the person's input not seen";
    std::this_thread::sleep_for(400ms);
    post_through_xtest(agent.get());
    const std::optional<double> later = idle.seconds_since_input();
    ASSERT_TRUE(later);
    EXPECT_GE(*later, 0.39) << "idle time did not grow, or XTEST's input shortened it";
  }
}

// Eight chunks of typing, each with a character the keymap lacks, so that each waits for its
// remapping and the person's input lands while the agent is typing.
std::string remapped_text() {
  std::string text;
  for (int chunk = 0; chunk < 8; ++chunk)
    text += "é" + std::string(15, static_cast<char>('a' + chunk));
  return text;
}

std::size_t characters(const std::string& utf8) {
  std::size_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

class GiveWayTest : public ::testing::Test {
 protected:
  // The request clicking the form's text field once it is in front; its value is then
  // `value_shown`, a state's value starting with `prefix`.
  std::optional<std::string> click_field(std::string* value_shown = nullptr,
                                         std::string_view prefix = "") {
    std::optional<std::string> click;
    agent_.state_when([&](const json::Value& state) {
      if (frontmost_pid(state) != form_.pid()) return false;
      for (const json::Value& element : elements_of(state)) {
        if (text(element, "role") == "TextField" && text_of(element).starts_with(prefix)) {
          click = element_request("click", element, state);
          if (value_shown) *value_shown = text_of(element);
          return true;
        }
      }
      return false;
    });
    return click;
  }
  std::optional<double> person_idle_seconds() {
    const json::Value state = agent_.result(R"({"cmd":"state","screenshot":false})");
    if (!state.as_object().find("personIdleSeconds")) return std::nullopt;
    return number(state, "personIdleSeconds");
  }
  // Selects the field's text, so that the next typing replaces it; a state after it lets the
  // keys arrive before anything listens for the next ones.
  void select_all() {
    agent_.result(R"({"cmd":"key","key":"a","modifiers":["control"]})");
    agent_.result(R"({"cmd":"state","screenshot":false})");
  }

  DesktopAgent agent_;
  LaunchedApp form_{{"yad", "--form", "--class=GiveWay", "--title=Give way",
                     "--geometry=700x160+40+60", "--field=Text", "--button=Done:0"}};
};

TEST_F(GiveWayTest, ThePersonsPointerStopsTypingAndTheAgentsOwnKeysNever) {
  PersonInput person;
  ASSERT_TRUE(person.ready()) << "the X server has no keyboard and pointer besides XTEST's";
  const std::optional<std::string> click = click_field();
  ASSERT_TRUE(click) << "the form never came up in front";
  agent_.result(*click);
  agent_.result(R"({"cmd":"configure","giveWay":true})");
  const std::string words = remapped_text();
  const std::string type = R"({"cmd":"type","text":")" + words + R"("})";

  // With giveWay on, typing that counted as the person's would refuse itself.
  EXPECT_EQ(number(agent_.result(type), "typed"), 128) << "the agent's own typing counted";
  std::this_thread::sleep_for(1200ms);
  const std::optional<double> idle = person_idle_seconds();
  ASSERT_TRUE(idle) << "no idle time with giveWay on";
  EXPECT_GE(*idle, 1) << "idle time did not grow";
  person.tap_shift();
  EXPECT_EQ(person_idle_seconds(), 0) << "the person's key not seen";

  select_all();
  {
    NudgeAtFirstKey nudge;
    const json::Value answer = agent_.request(type);
    ASSERT_TRUE(nudge.nudged()) << "no key of the agent's reached the person";
    const json::Value* error = answer.as_object().find("error");
    ASSERT_NE(error, nullptr) << test::text(answer);
    EXPECT_EQ(text(*error, "code"), "person_active");
    EXPECT_EQ(text(*error, "message"), "The person is using the computer: stopped to give way");
  }
  std::string typed;
  ASSERT_TRUE(click_field(&typed, "é"));
  EXPECT_LT(characters(typed), 128u) << "typing went on after the person's input";

  agent_.result(R"({"cmd":"configure","giveWay":false})");
  select_all();
  NudgeAtFirstKey nudge;
  EXPECT_EQ(number(agent_.result(type), "typed"), 128) << "off, the person's input stopped it";
  EXPECT_TRUE(nudge.nudged());
}

}  // namespace
}  // namespace ombrix::test
