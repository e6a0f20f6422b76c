// Typing on a real X11 desktop delivers every character, also characters no key of the keymap
// types, which go out on spare key codes remapped for them; and every remap is undone, so that
// the spare codes are there again for the next text, the next agent and every other program.
// What cannot be delivered (no spare code left, no key for a key name, no window to send to) is
// answered as such, saying how many characters arrived.

#include <gtest/gtest.h>

// After gtest, whose names Xlib's macros would replace.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop_harness.h"
#include "json_text.h"

namespace ombrix::test {
namespace {

using DisplayConnection = std::unique_ptr<Display, int (*)(Display*)>;

DisplayConnection open_display() {
  return DisplayConnection(XOpenDisplay(nullptr), XCloseDisplay);
}

// Key codes the X server's keymap maps to no keysym at all.
std::vector<KeyCode> spare_key_codes(Display* display) {
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display, &first, &last);
  int per_code = 0;
  KeySym* map =
      XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &per_code);
  if (map == nullptr) return {};
  std::vector<KeyCode> spare;
  for (int code = first; code <= last; ++code) {
    const KeySym* symbols = map + (code - first) * per_code;
    if (std::all_of(symbols, symbols + per_code, [](KeySym s) { return s == NoSymbol; })) {
      spare.push_back(static_cast<KeyCode>(code));
    }
  }
  XFree(map);
  return spare;
}

int spare_key_code_count() {
  const DisplayConnection display = open_display();
  return display ? static_cast<int>(spare_key_codes(display.get()).size()) : -1;
}

// The key codes `choose` picks mapped to `keysym` while it lives, as by a program with key
// bindings of its own, and given their keysyms back after.
class KeysRemapped {
 public:
  KeysRemapped(const std::function<std::vector<KeyCode>(Display*)>& choose, KeySym keysym)
      : display_(open_display()) {
    if (!display_) return;
    for (KeyCode code : choose(display_.get())) {
      int per_code = 0;
      KeySym* symbols = XGetKeyboardMapping(display_.get(), code, 1, &per_code);
      if (symbols == nullptr) continue;
      saved_.push_back({code, std::vector<KeySym>(symbols, symbols + per_code)});
      XFree(symbols);
      XChangeKeyboardMapping(display_.get(), code, 1, &keysym, 1);
    }
    XSync(display_.get(), False);
  }
  ~KeysRemapped() {
    for (auto& [code, symbols] : saved_) {
      XChangeKeyboardMapping(display_.get(), code, static_cast<int>(symbols.size()), symbols.data(),
                             1);
    }
    if (display_) XSync(display_.get(), False);
  }
  KeysRemapped(const KeysRemapped&) = delete;
  KeysRemapped& operator=(const KeysRemapped&) = delete;

  std::size_t count() const { return saved_.size(); }

 private:
  DisplayConnection display_;
  std::vector<std::pair<KeyCode, std::vector<KeySym>>> saved_;
};

// 500 characters: ASCII, and 40 that a US keymap has no key for (more than its spare codes),
// one of them beyond U+FFFF.
std::string mixed_text() {
  const char* const pieces[] = {"a", "é", "ß", "ж", "中", "€", "Ω", "λ",  "ñ",  "ø",  "ł",
                                "ř", "ğ", "ş", "ж", "ё",  "ю", "я", "日", "本", "語", "✓",
                                "→", "∑", "√", "∞", "ħ",  "ŧ", "đ", "ŋ",  "þ",  "ð",  "æ",
                                "œ", "ą", "ę", "ő", "ű",  "ž", "😀", "q",  "Z",  "7",  " "};
  std::string text;
  for (std::size_t i = 0; i < 500; ++i) text += pieces[(i * 7) % std::size(pieces)];
  return text;
}

// A fresh form whose text field the agent has clicked into; false when it never came up.
bool click_into_form(DesktopAgent& agent, const LaunchedApp& form) {
  std::optional<std::string> click_field;
  agent.state_when([&](const json::Value& state) {
    if (frontmost_pid(state) != form.pid()) return false;
    const std::optional<json::Value> field = find_element(state, "TextField", "Text");
    if (field) click_field = element_request("click", *field, state);
    return field.has_value();
  });
  if (!click_field) return false;
  agent.result(*click_field);
  return true;
}

LaunchedApp typing_form() {
  return LaunchedApp({"yad", "--form", "--class=Typing", "--title=Typing",
                      "--geometry=600x160+40+60", "--field=Text", "--button=Done:0"});
}

// The answer to typing `text` over the field's whole content.
json::Value type_over_field(DesktopAgent& agent, const std::string& text) {
  agent.result(R"({"cmd":"key","key":"a","modifiers":["control"]})");
  return agent.request(R"({"cmd":"type","text":")" + text + R"("})");
}

// "code: message" of an error answer; the whole answer otherwise.
std::string error_of(const json::Value& answer) {
  const json::Value* error = answer.as_object().find("error");
  return error != nullptr ? text(*error, "code") + ": " + text(*error, "message")
                          : test::text(answer);
}

// The field's text read back through the clipboard (the field's value as the element list
// shows it is cut at 200 characters), once it reads `expected` or after 50 tries.
std::string read_back(DesktopAgent& agent, const std::string& expected) {
  agent.result(R"({"cmd":"key","key":"a","modifiers":["control"]})");
  agent.result(R"({"cmd":"key","key":"c","modifiers":["control"]})");
  std::string read;
  for (int attempt = 0; attempt < 50 && read != expected; ++attempt) {
    const json::Value answer = agent.request(R"({"cmd":"clipboard"})");
    const json::Value* result = answer.as_object().find("result");
    if (result) read = test::text(*result, "text");
  }
  return read;
}

TEST(DesktopTypingTest, EveryCharacterArrivesAndEveryRemapIsUndone) {
  const int spare_before = spare_key_code_count();
  ASSERT_GT(spare_before, 0) << "the keymap has no spare key code";
  const std::string text = mixed_text();
  for (int agent_process = 0; agent_process < 2; ++agent_process) {
    SCOPED_TRACE("agent " + std::to_string(agent_process + 1));
    DesktopAgent agent;
    LaunchedApp form = typing_form();
    ASSERT_TRUE(click_into_form(agent, form)) << "the form never came up in front";
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(number(member(type_over_field(agent, text), "result"), "typed"), 500);
      const std::string read = read_back(agent, text);
      EXPECT_EQ(read.size(), text.size()) << "round " << round;
      EXPECT_TRUE(read == text) << "round " << round << ": " << read.substr(0, 120);
    }
    EXPECT_EQ(spare_key_code_count(), spare_before) << "a remapped key code was left mapped";
  }
}

// The Cyrillic letter has no key; the three chunks of 16 UTF-16 units end at p, at 4 and at 9.
TEST(DesktopTypingTest, WithoutASpareKeyCodeTypingStopsAndSaysHowManyCharactersArrived) {
  const std::string arrives = "abcdefghijklmnopqrstuvwxyz";
  const std::string whole = arrives + "ж0123456789";
  std::optional<KeysRemapped> taken(std::in_place, spare_key_codes, XK_VoidSymbol);
  ASSERT_GT(taken->count(), 0U) << "the keymap has no spare key code to take";
  ASSERT_EQ(spare_key_code_count(), 0);
  DesktopAgent agent;
  LaunchedApp form = typing_form();
  ASSERT_TRUE(click_into_form(agent, form)) << "the form never came up in front";

  EXPECT_EQ(error_of(type_over_field(agent, whole)),
            "failed: Only 26 of 37 characters could be typed");
  EXPECT_EQ(read_back(agent, arrives), arrives);

  // Once the codes are free again, the same agent types the whole text.
  taken.reset();
  EXPECT_EQ(number(member(type_over_field(agent, whole), "result"), "typed"), 37);
  EXPECT_EQ(read_back(agent, whole), whole);
}

// A key the keymap has no code for is not pressed.
TEST(DesktopTypingTest, AKeyWithoutACodeIsNotDelivered) {
  const KeysRemapped f12_gone(
      [](Display* display) { return std::vector<KeyCode>{XKeysymToKeycode(display, XK_F12)}; },
      NoSymbol);
  ASSERT_EQ(f12_gone.count(), 1U);
  DesktopAgent agent;
  EXPECT_EQ(error_of(agent.request(R"({"cmd":"key","key":"f12"})")),
            "failed: The key press could not be delivered");
}

// A process without a window has nowhere to take the keys. A line feed first shows that a
// Return is counted only when it arrived.
TEST(DesktopTypingTest, KeysForAProcessWithoutAWindowSayNothingArrived) {
  DesktopAgent agent;
  const std::string background =
      R"("background":{"pid":)" + std::to_string(::getpid()) + R"(,"windowId":1})";
  EXPECT_EQ(error_of(agent.request(R"({"cmd":"type","text":"\nab",)" + background + "}")),
            "failed: Only 0 of 3 characters could be typed");
  EXPECT_EQ(error_of(agent.request(R"({"cmd":"key","key":"a",)" + background + "}")),
            "failed: The key press could not be delivered");
}

}  // namespace
}  // namespace ombrix::test
