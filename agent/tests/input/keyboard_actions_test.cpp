#include "desktop/input/keyboard_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event_text.h"
#include "sim_fixture.h"

namespace ombrix::actions_test {
namespace {

using Lines = std::vector<std::string>;

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class KeyboardActionsTest : public SimFixture {
 protected:
  Lines key_events() {
    Lines out;
    for (const json::Object& event : events()) out.push_back(key_text(event));
    return out;
  }
};

TEST_F(KeyboardActionsTest, KeySequences) {
  struct Case {
    KeyCommand command;
    Lines events;
    // Log records before each pause: a key-down with command adds the shortcut record.
    std::vector<std::size_t> pauses = {1, 2};
  };
  const Case cases[] = {
      {{"a", {"command", "shift"}, std::nullopt},
       {"key 0 down f120000 tap0", "key 0 up f120000 tap0"},
       {2, 3}},
      {{"Return", {}, std::nullopt}, {"key 36 down f0 tap0", "key 36 up f0 tap0"}},
      {{"RETURN", {}, std::nullopt}, {"key 36 down f0 tap0", "key 36 up f0 tap0"}},
      {{"\xE2\x84\xAA", {}, std::nullopt}, {"key 40 down f0 tap0", "key 40 up f0 tap0"}},
      {{"f5", {"fn", "fn", "control", "option"}, std::nullopt},
       {"key 96 down f8c0000 tap0", "key 96 up f8c0000 tap0"}},
      // To the process only; keyboard events carry no window fields.
      {{"tab", {"shift"}, WindowTarget{30, 300}},
       {"key 48 down f20000 pid30", "key 48 up f20000 pid30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.key);
    load(kBaseScene);
    EXPECT_EQ(text(desktop::key(context(), c.command, counting_pause())), "{}");
    EXPECT_EQ(key_events(), c.events);
    EXPECT_EQ(pauses(), c.pauses);
  }
}

TEST_F(KeyboardActionsTest, KeyChecksComeBeforeTheGuard) {
  scene().set_locked(true);
  struct Case {
    KeyCommand command;
    std::string answer;
  };
  const Case cases[] = {
      {{"Enter", {"cmd"}, std::nullopt}, "bad_request: Unknown key Enter"},
      {{"esc", {}, std::nullopt}, "bad_request: Unknown key esc"},
      {{"!", {}, std::nullopt}, "bad_request: Unknown key !"},
      {{"a", {"shift", "Shift"}, std::nullopt}, "bad_request: Unknown modifier Shift"},
      {{"a", {"cmd", "alt"}, std::nullopt}, "bad_request: Unknown modifier cmd"},
      {{"a", {"command"}, std::nullopt}, "locked: This Mac is locked"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(desktop::key(context(), c.command, counting_pause())), c.answer);
  }
  EXPECT_TRUE(records().empty());
}

TEST_F(KeyboardActionsTest, TypeSequences) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  struct Case {
    const char* name;
    std::string text;
    std::string answer;
    Lines events;
  };
  const Case cases[] = {
      {"two lines",
       "ab\ncd",
       R"({"typed":5})",
       {"text 'ab' down tap0", "text 'ab' up tap0", "key 36 down f0 tap0", "key 36 up f0 tap0",
        "text 'cd' down tap0", "text 'cd' up tap0"}},
      {"only a line feed", "\n", R"({"typed":1})", {"key 36 down f0 tap0", "key 36 up f0 tap0"}},
      {"trailing line feed",
       "a\n",
       R"({"typed":2})",
       {"text 'a' down tap0", "text 'a' up tap0", "key 36 down f0 tap0", "key 36 up f0 tap0"}},
      {"empty middle line",
       "a\n\nb",
       R"({"typed":4})",
       {"text 'a' down tap0", "text 'a' up tap0", "key 36 down f0 tap0", "key 36 up f0 tap0",
        "key 36 down f0 tap0", "key 36 up f0 tap0", "text 'b' down tap0", "text 'b' up tap0"}},
      {"carriage return is typed",
       "a\r\nb",
       R"({"typed":4})",
       {"text 'a\r' down tap0", "text 'a\r' up tap0", "key 36 down f0 tap0", "key 36 up f0 tap0",
        "text 'b' down tap0", "text 'b' up tap0"}},
      {"forty characters",
       repeat("x", 40),
       R"({"typed":40})",
       {"text '" + repeat("x", 16) + "' down tap0", "text '" + repeat("x", 16) + "' up tap0",
        "text '" + repeat("x", 16) + "' down tap0", "text '" + repeat("x", 16) + "' up tap0",
        "text '" + repeat("x", 8) + "' down tap0", "text '" + repeat("x", 8) + "' up tap0"}},
      {"twenty emoji",
       repeat(emoji, 20),
       R"({"typed":20})",
       {"text '" + repeat(emoji, 8) + "' down tap0", "text '" + repeat(emoji, 8) + "' up tap0",
        "text '" + repeat(emoji, 8) + "' down tap0", "text '" + repeat(emoji, 8) + "' up tap0",
        "text '" + repeat(emoji, 4) + "' down tap0", "text '" + repeat(emoji, 4) + "' up tap0"}},
      // Cut by count alone the first chunk would end on half an emoji.
      {"pairs never split",
       "a" + repeat(emoji, 10),
       R"({"typed":11})",
       {"text 'a" + repeat(emoji, 7) + "' down tap0", "text 'a" + repeat(emoji, 7) + "' up tap0",
        "text '" + repeat(emoji, 3) + "' down tap0", "text '" + repeat(emoji, 3) + "' up tap0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kBaseScene);
    EXPECT_EQ(text(desktop::type(context(), TypeCommand{c.text, std::nullopt}, counting_pause())),
              c.answer);
    EXPECT_EQ(key_events(), c.events);
    std::vector<std::size_t> one_pause_each;
    for (std::size_t i = 1; i <= c.events.size(); ++i) one_pause_each.push_back(i);
    EXPECT_EQ(pauses(), one_pause_each);
    EXPECT_EQ(mac_->live_events(), 0);
  }
}

// What the application receives, joined from every typing event, is the text.
TEST_F(KeyboardActionsTest, TypedTextArrivesWhole) {
  const std::string text_to_type = "x" + repeat("\xF0\x9F\x8E\xB9\xE2\x82\xAC", 30) + "y";
  const Outcome outcome =
      desktop::type(context(), TypeCommand{text_to_type, WindowTarget{30, 300}}, counting_pause());
  ASSERT_EQ(text(outcome), R"({"typed":62})");
  std::string received;
  for (const json::Object& event : events()) {
    EXPECT_EQ(destination(event), "pid30");
    EXPECT_LE(integer(event, "unicodeUnits"), 16);
    if (event.find("keyDown")->as_bool()) received += event.find("unicode")->as_string();
  }
  EXPECT_EQ(received, text_to_type);
}

}  // namespace
}  // namespace ombrix::actions_test
