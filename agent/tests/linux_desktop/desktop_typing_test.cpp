// Typing on a real X11 desktop delivers every character, also characters no key of the keymap
// types, which go out on spare key codes remapped for them; and every remap is undone, so that
// the spare codes are there again for the next text, the next agent and every other program.

#include <gtest/gtest.h>

// After gtest, whose names Xlib's macros would replace.
#include <X11/Xlib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "desktop_harness.h"
#include "json/writer.h"

namespace ombrix::test {
namespace {

// Key codes the X server's keymap maps to no keysym at all.
int spare_key_codes() {
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return -1;
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display.get(), &first, &last);
  int per_code = 0;
  KeySym* map =
      XGetKeyboardMapping(display.get(), static_cast<KeyCode>(first), last - first + 1, &per_code);
  if (map == nullptr) return -1;
  int spare = 0;
  for (int code = 0; code <= last - first; ++code) {
    const KeySym* symbols = map + code * per_code;
    spare += std::all_of(symbols, symbols + per_code, [](KeySym s) { return s == NoSymbol; });
  }
  XFree(map);
  return spare;
}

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

// Types the text into a fresh form's field and reads it back through the clipboard (the field's
// value as the element list shows it is cut at 200 characters).
std::string typed_and_read_back(DesktopAgent& agent, const std::string& text) {
  agent.result(R"({"cmd":"key","key":"a","modifiers":["control"]})");
  const json::Value typed = agent.result(R"({"cmd":"type","text":")" + text + R"("})");
  EXPECT_EQ(number(typed, "typed"), 500);
  agent.result(R"({"cmd":"key","key":"a","modifiers":["control"]})");
  agent.result(R"({"cmd":"key","key":"c","modifiers":["control"]})");
  std::string read;
  for (int attempt = 0; attempt < 50 && read != text; ++attempt) {
    const json::Value answer = agent.request(R"({"cmd":"clipboard"})");
    const json::Value* result = answer.as_object().find("result");
    if (result) read = test::text(*result, "text");
  }
  return read;
}

TEST(DesktopTypingTest, EveryCharacterArrivesAndEveryRemapIsUndone) {
  const int spare_before = spare_key_codes();
  ASSERT_GT(spare_before, 0) << "the keymap has no spare key code";
  const std::string text = mixed_text();
  for (int agent_process = 0; agent_process < 2; ++agent_process) {
    SCOPED_TRACE("agent " + std::to_string(agent_process + 1));
    DesktopAgent agent;
    LaunchedApp form({"yad", "--form", "--class=Typing", "--title=Typing",
                      "--geometry=600x160+40+60", "--field=Text", "--button=Done:0"});
    std::optional<std::string> click_field;
    agent.state_when([&](const json::Value& state) {
      if (frontmost_pid(state) != form.pid()) return false;
      const std::optional<json::Value> field = find_element(state, "TextField", "Text");
      if (field) click_field = element_request("click", *field, state);
      return field.has_value();
    });
    ASSERT_TRUE(click_field) << "the form never came up in front";
    agent.result(*click_field);
    for (int round = 0; round < 2; ++round) {
      const std::string read = typed_and_read_back(agent, text);
      EXPECT_EQ(read.size(), text.size()) << "round " << round;
      EXPECT_TRUE(read == text) << "round " << round << ": " << read.substr(0, 120);
    }
    EXPECT_EQ(spare_key_codes(), spare_before) << "a remapped key code was left mapped";
  }
}

}  // namespace
}  // namespace ombrix::test
