// Calculator, which every Mac has: buttons pressed and clicked by element number, the
// result read back from the display the agent lists and from what Calculator copies.

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>

#include "desktop_harness.h"
#include "json/writer.h"
#include "mac_system.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// A button by any of the names Calculator's versions give it ("+" or "Add").
std::optional<json::Value> button(const json::Value& state,
                                  std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (auto found = find_element(state, "Button", name)) return found;
  }
  return std::nullopt;
}

// The display as Calculator's own Copy puts it on the pasteboard.
std::optional<std::string> copied_display(DesktopAgent& agent) {
  agent.result(R"({"cmd":"key","key":"c","modifiers":["command"]})");
  std::this_thread::sleep_for(300ms);
  return pbpaste();
}

TEST(CalculatorTest, PressedAndClickedButtonsComputeWhatTheDisplayShows) {
  DesktopAgent agent;
  MacApp app("com.apple.calculator", "Calculator");
  ASSERT_GT(app.pid(), 0);
  std::optional<json::Value> state = agent.state_when([&](const json::Value& now) {
    return frontmost_pid(now) == app.pid() && button(now, {"7"}) && button(now, {"=", "Equals"});
  });
  ASSERT_TRUE(state) << "Calculator's keypad was never listed";
  // Clear first: Calculator keeps its last result between launches.
  if (auto clear = button(*state, {"AC", "All Clear", "Clear", "C"})) {
    agent.result(element_request("press", *clear, *state));
  }
  for (auto names : {std::initializer_list<const char*>{"7"}, {"+", "Add"}, {"8"}}) {
    const auto key = button(*state, names);
    ASSERT_TRUE(key) << *names.begin() << " is not listed";
    agent.result(element_request("press", *key, *state));
  }
  // The last one clicked, as a person would.
  agent.result(element_request("click", *button(*state, {"=", "Equals"}), *state));
  const std::optional<json::Value> shown = agent.state_when([](const json::Value& now) {
    for (const json::Value& element : elements_of(now)) {
      if (text_of(element) == "15") return true;
    }
    return false;
  });
  EXPECT_TRUE(shown) << "no element shows 15";
  EXPECT_EQ(copied_display(agent), "15") << "Calculator's own display differs";
}

}  // namespace
}  // namespace ombrix::test
