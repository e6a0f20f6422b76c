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

// The simulated Mac's window server, except that after the first `arriving` characters and key
// presses nothing more arrives, as on a keyboard that runs out of keys: the rest of a text
// event's characters, and then whole key presses, are reported undelivered.
class KeysRunOut final : public desktop::WindowServer {
 public:
  KeysRunOut(desktop::WindowServer& mac, std::size_t arriving) : mac_(mac), arriving_(arriving) {}

  desktop::EventSourceHandle create_event_source(std::int32_t state) override {
    return mac_.create_event_source(state);
  }
  desktop::EventHandle create_mouse_event(const desktop::EventSourceHandle& source,
                                          std::uint32_t type, desktop::Point location,
                                          std::uint32_t button) override {
    return mac_.create_mouse_event(source, type, location, button);
  }
  desktop::EventHandle create_scroll_wheel_event(const desktop::EventSourceHandle& source,
                                                 std::uint32_t unit, std::uint32_t count,
                                                 std::int32_t w1, std::int32_t w2,
                                                 std::int32_t w3) override {
    return mac_.create_scroll_wheel_event(source, unit, count, w1, w2, w3);
  }
  desktop::EventHandle create_keyboard_event(const desktop::EventSourceHandle& source,
                                             std::uint16_t key_code, bool key_down) override {
    key_down_ = key_down;
    units_.clear();
    return mac_.create_keyboard_event(source, key_code, key_down);
  }
  void set_integer_field(const desktop::EventHandle& event, std::uint32_t field,
                         std::int64_t value) override {
    mac_.set_integer_field(event, field, value);
  }
  void set_flags(const desktop::EventHandle& event, std::uint64_t flags) override {
    mac_.set_flags(event, flags);
  }
  void set_location(const desktop::EventHandle& event, desktop::Point location) override {
    mac_.set_location(event, location);
  }
  void set_unicode_string(const desktop::EventHandle& event, std::u16string_view units) override {
    units_ = units;
    mac_.set_unicode_string(event, units);
  }
  std::optional<desktop::KeyLayout> copy_key_layout(desktop::KeyLayoutSource source,
                                                    bool command) override {
    return mac_.copy_key_layout(source, command);
  }
  desktop::Undelivered post(std::uint32_t tap, const desktop::EventHandle& event) override {
    mac_.post(tap, event);
    return undelivered();
  }
  desktop::Undelivered post_to_pid(desktop::Pid pid, const desktop::EventHandle& event) override {
    mac_.post_to_pid(pid, event);
    return undelivered();
  }
  std::optional<std::vector<desktop::DisplayId>> active_display_list(
      std::uint32_t capacity) override {
    return mac_.active_display_list(capacity);
  }
  desktop::DisplayId main_display_id() override { return mac_.main_display_id(); }
  desktop::Rect display_bounds(desktop::DisplayId display) override {
    return mac_.display_bounds(display);
  }
  std::optional<std::uint64_t> display_mode_pixel_width(desktop::DisplayId display) override {
    return mac_.display_mode_pixel_width(display);
  }
  std::optional<desktop::PlatformValue> copy_window_info(std::uint32_t options,
                                                         desktop::WindowId relative_to) override {
    return mac_.copy_window_info(options, relative_to);
  }
  std::optional<desktop::Rect> rect_from_dictionary(
      const desktop::PlatformValue& dictionary) override {
    return mac_.rect_from_dictionary(dictionary);
  }
  std::optional<desktop::PlatformValue> copy_session_dictionary() override {
    return mac_.copy_session_dictionary();
  }
  bool preflight_screen_capture_access() override { return mac_.preflight_screen_capture_access(); }
  bool is_secure_event_input_enabled() override { return mac_.is_secure_event_input_enabled(); }
  std::optional<double> seconds_since_last_event(std::int32_t state, std::uint32_t type) override {
    return mac_.seconds_since_last_event(state, type);
  }
  bool idle_time_counts_own_events() override { return mac_.idle_time_counts_own_events(); }

 private:
  desktop::Undelivered undelivered() {
    if (!key_down_) return {};
    if (units_.empty()) {
      if (arriving_ == 0) return {true, 0};
      --arriving_;
      return {};
    }
    std::size_t unit = 0;
    for (; unit < units_.size() && arriving_ > 0; ++unit, --arriving_) {
      if (units_[unit] >= 0xD800 && units_[unit] < 0xDC00) ++unit;
    }
    return {false, units_.size() - unit};
  }

  desktop::WindowServer& mac_;
  std::size_t arriving_;
  bool key_down_ = false;
  std::u16string units_;
};

// Typing ends at the first chunk or Return that did not all arrive, and says how many characters
// did, counted across lines and surrogate pairs.
TEST_F(KeyboardActionsTest, TypingEndsWhereCharactersStopArriving) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  struct Case {
    const char* name;
    std::string text;
    std::size_t arriving;
    std::string answer;
    Lines events;
  };
  const std::string x16 = repeat("x", 16);
  const Case cases[] = {
      {"within the second chunk",
       repeat("x", 40),
       20,
       "failed: Only 20 of 40 characters could be typed",
       {"text '" + x16 + "' down tap0", "text '" + x16 + "' up tap0",
        "text '" + x16 + "' down tap0", "text '" + x16 + "' up tap0"}},
      {"the last character of a chunk",
       repeat("x", 20),
       15,
       "failed: Only 15 of 20 characters could be typed",
       {"text '" + x16 + "' down tap0", "text '" + x16 + "' up tap0"}},
      {"after a line break",
       "ab\ncd\nef",
       4,
       "failed: Only 4 of 8 characters could be typed",
       {"text 'ab' down tap0", "text 'ab' up tap0", "key 36 down f0 tap0", "key 36 up f0 tap0",
        "text 'cd' down tap0", "text 'cd' up tap0"}},
      {"between emoji",
       repeat(emoji, 20),
       10,
       "failed: Only 10 of 20 characters could be typed",
       {"text '" + repeat(emoji, 8) + "' down tap0", "text '" + repeat(emoji, 8) + "' up tap0",
        "text '" + repeat(emoji, 8) + "' down tap0", "text '" + repeat(emoji, 8) + "' up tap0"}},
      {"none at all",
       "ab\ncd",
       0,
       "failed: Only 0 of 5 characters could be typed",
       {"text 'ab' down tap0", "text 'ab' up tap0"}},
      {"a Return",
       "ab\ncd",
       2,
       "failed: Only 2 of 5 characters could be typed",
       {"text 'ab' down tap0", "text 'ab' up tap0", "key 36 down f0 tap0", "key 36 up f0 tap0"}},
      {"all of them",
       "ab\ncd",
       5,
       R"({"typed":5})",
       {"text 'ab' down tap0", "text 'ab' up tap0", "key 36 down f0 tap0", "key 36 up f0 tap0",
        "text 'cd' down tap0", "text 'cd' up tap0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(kBaseScene);
    KeysRunOut keyboard(*mac_, c.arriving);
    AgentContext running_out{
        {*mac_, keyboard, *mac_, agent_->capture()}, context().event_source, {}, {}};
    EXPECT_EQ(text(desktop::type(running_out, TypeCommand{c.text, std::nullopt}, counting_pause())),
              c.answer);
    EXPECT_EQ(key_events(), c.events);
  }
}

TEST_F(KeyboardActionsTest, AKeyPressThatDoesNotArriveFails) {
  KeysRunOut keyboard(*mac_, 0);
  AgentContext running_out{
      {*mac_, keyboard, *mac_, agent_->capture()}, context().event_source, {}, {}};
  EXPECT_EQ(text(desktop::key(running_out, {"a", {"shift"}, std::nullopt}, counting_pause())),
            "failed: The key press could not be delivered");
  EXPECT_EQ(key_events(), (Lines{"key 0 down f20000 tap0", "key 0 up f20000 tap0"}));
}

}  // namespace
}  // namespace ombrix::actions_test
