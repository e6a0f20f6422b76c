// TextEdit, which every Mac has: typing, keys, the clipboard, the menu bar, the window
// actions and the marked screenshot, each answer checked against what TextEdit itself
// (through AppleScript), System Events or pbpaste reports.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "desktop_harness.h"
#include "json/writer.h"
#include "mac_system.h"
#include "screenshot_decoding.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

class TextEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(app_.pid(), 0);
    const std::optional<json::Value> state = agent_.state_when([&](const json::Value& now) {
      return frontmost_pid(now) == app_.pid() && find_element(now, "TextArea", "");
    });
    ASSERT_TRUE(state) << "TextEdit's text area was never listed";
    state_ = *state;
  }

  std::optional<std::string> document_text() { return text_area_value("TextEdit"); }

  // Its window's entry in the latest state's window list.
  double window_id() {
    const json::Value* window = window_of(state_, app_.pid());
    return window ? number(*window, "id") : 0;
  }

  std::string window_request(std::string_view action, std::string_view extra = "") {
    return R"({"cmd":"window","window":)" + std::to_string(static_cast<long>(window_id())) +
           R"(,"action":")" + std::string(action) + "\"" + std::string(extra) + "}";
  }

  DesktopAgent agent_;
  const std::string document_ = rich_text_document("ombrix-textedit", "");
  MacApp app_{"com.apple.TextEdit", "TextEdit", document_};
  json::Value state_;
};

TEST_F(TextEditTest, TypedTextReadsBackThroughTheElementAndTheDocument) {
  const std::string typed = "Grüße, naïve café — 東京の夜 🎉👩‍💻";
  agent_.result(element_request("click", *find_element(state_, "TextArea", ""), state_));
  const json::Value answer = agent_.result(R"({"cmd":"type","text":")" + typed + "\"}");
  EXPECT_EQ(number(answer, "typed"), 29) << "Unicode scalar values, the emoji sequence being three";
  const std::optional<json::Value> shown = agent_.state_when([&](const json::Value& now) {
    const auto area = find_element(now, "TextArea", "");
    return area && text_of(*area) == typed;
  });
  EXPECT_TRUE(shown) << "the text area never showed the typed text";
  EXPECT_EQ(document_text(), typed) << "TextEdit's document differs";
}

TEST_F(TextEditTest, CommandAAndCommandCByTheLayoutReachThePasteboard) {
  agent_.result(element_request("click", *find_element(state_, "TextArea", ""), state_));
  agent_.result(R"({"cmd":"type","text":"copied by the keys"})");
  agent_.result(R"({"cmd":"key","key":"a","modifiers":["command"]})");
  agent_.result(R"({"cmd":"key","key":"c","modifiers":["command"]})");
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (pbpaste() != "copied by the keys" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(pbpaste(), "copied by the keys");
  EXPECT_EQ(text(agent_.result(R"({"cmd":"clipboard"})"), "text"), "copied by the keys");
  // And the other way: what the agent writes is what pbpaste reads.
  agent_.result(R"({"cmd":"clipboard","text":"written: ü 東 🎉"})");
  EXPECT_EQ(pbpaste(), "written: ü 東 🎉");
}

TEST_F(TextEditTest, TheMenuBarIsListedAndFormatFontBoldIsPressed) {
  const json::Value menus = agent_.result(R"({"cmd":"menu"})");
  bool bold_listed = false;
  for (const json::Value& menu : member(menus, "menus").as_array()) {
    if (text(menu, "title") != "Format" || !menu.as_object().find("items")) continue;
    for (const json::Value& item : member(menu, "items").as_array()) {
      if (text(item, "title") != "Font" || !item.as_object().find("items")) continue;
      for (const json::Value& font : member(item, "items").as_array()) {
        bold_listed = bold_listed || text(font, "title") == "Bold";
      }
    }
  }
  EXPECT_TRUE(bold_listed) << json::to_compact_string(menus).substr(0, 2000);

  agent_.result(element_request("click", *find_element(state_, "TextArea", ""), state_));
  agent_.result(R"({"cmd":"menu","path":["Format","Font","Bold"]})");
  agent_.result(R"({"cmd":"type","text":"bold words"})");
  // TextEdit's own record of the text: the saved rich text turns bold on before it.
  agent_.result(R"({"cmd":"key","key":"s","modifiers":["command"]})");
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (file_contents(document_).find("bold words") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  const std::string saved = file_contents(document_);
  // \b (not \bin or another word starting with b) somewhere before the text.
  static const std::regex kBoldBefore(R"(\\b[^a-z][\s\S]*bold words)");
  EXPECT_TRUE(std::regex_search(saved, kBoldBefore)) << saved;
}

TEST_F(TextEditTest, EachWindowActionIsReadBackFromSystemEvents) {
  ASSERT_GT(window_id(), 0) << "TextEdit's window is not listed";
  const json::Value moved = agent_.result(window_request("move", R"(,"x":120,"y":140)"));
  const json::Value resized =
      agent_.result(window_request("resize", R"(,"width":640,"height":420)"));
  const std::optional<std::vector<double>> frame = first_window_frame("TextEdit");
  ASSERT_TRUE(frame);
  const json::Value& bounds = member(resized, "bounds");
  EXPECT_EQ(std::vector<double>({number(bounds, "x"), number(bounds, "y"), number(bounds, "width"),
                                 number(bounds, "height")}),
            *frame);
  EXPECT_NEAR(number(member(moved, "bounds"), "x"), 120, 1);
  EXPECT_NEAR(number(bounds, "width"), 640, 1);

  EXPECT_EQ(member(agent_.result(window_request("minimize")), "minimized"), json::Value(true));
  EXPECT_EQ(ui_query("TextEdit", R"(get value of attribute "AXMinimized" of window 1)"), "true");
  EXPECT_EQ(member(agent_.result(window_request("restore")), "minimized"), json::Value(false));
  EXPECT_EQ(ui_query("TextEdit", R"(get value of attribute "AXMinimized" of window 1)"), "false");

  // Finder in front, then the window raised: TextEdit is frontmost again.
  bring_forward("com.apple.finder");
  agent_.result(window_request("raise"));
  EXPECT_EQ(frontmost_process(), "TextEdit");

  // An unsaved document answers the close button with a save sheet: still open.
  agent_.result(R"({"cmd":"type","text":"unsaved"})");
  const json::Value closed = agent_.request(window_request("close"));
  EXPECT_EQ(member(closed, "ok"), json::Value(false)) << json::to_compact_string(closed);
  EXPECT_NE(text(member(closed, "error"), "message").find("is still open"), std::string::npos);
  EXPECT_EQ(ui_query("TextEdit", "get count of sheets of window 1"), "1");
}

TEST_F(TextEditTest, MarksAreDrawnWhereTheElementsAreAndWaitSeesTheTyping) {
  const json::Value marked = agent_.result(R"({"cmd":"state","marks":true,"quality":1})");
  const std::optional<sim::RgbImage> image = screenshot_of(marked);
  ASSERT_TRUE(image) << "the screenshot does not decode";
  const json::Value& shot = member(marked, "screenshot");
  const double scale = number(shot, "width") / number(member(marked, "display"), "width");
  int checked = 0;
  for (const json::Value& element : elements_of(marked)) {
    const json::Value& frame = member(element, "frame");
    if (number(frame, "width") < 24 || number(frame, "height") < 16) continue;
    const auto x = static_cast<std::size_t>(
        (number(frame, "x") - number(member(marked, "display"), "x")) * scale);
    const auto y = static_cast<std::size_t>(
        (number(frame, "y") - number(member(marked, "display"), "y")) * scale);
    if (x + 10 >= image->width || y + 3 >= image->height) continue;
    ++checked;
    // The outline's top edge: magenta, strong red and blue over weak green.
    const sim::Rgb edge = mean_colour(*image, x + 4, y, x + 10, y + 2);
    EXPECT_GT(std::min(edge.r, edge.b), edge.g + 80)
        << "no mark on element " << number(element, "id");
  }
  EXPECT_GT(checked, 0) << "no element large enough to check";

  const json::Value before = agent_.result(R"({"cmd":"state","screenshot":false})");
  agent_.result(element_request("click", *find_element(before, "TextArea", ""), before));
  agent_.result(R"({"cmd":"type","text":"a change"})");
  const json::Value waited = agent_.result(R"({"cmd":"wait","timeoutMs":5000})");
  EXPECT_EQ(member(waited, "changed"), json::Value(true));
}

}  // namespace
}  // namespace ombrix::test
