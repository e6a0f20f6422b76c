// The clipboard command on a real X11 desktop: text the agent writes is pasted by a GTK
// application, and text a GTK application copies is read by the agent, also when the
// application sends it in pieces (INCR).

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "desktop_harness.h"
#include "json/writer.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kForm = {
    "yad",          "--form",         "--class=Clip", "--title=Clip", "--geometry=420x200+40+60",
    "--field=Name", "--button=Done:0"};

// The request members naming the form's text field once the form is in front.
std::optional<std::string> form_field(DesktopAgent& agent, const LaunchedApp& form) {
  std::optional<std::string> reference;
  agent.state_when([&](const json::Value& state) {
    const json::Value* front = state.as_object().find("frontmost");
    if (!front || !front->is_object() || number(*front, "pid") != form.pid()) return false;
    const std::optional<json::Value> field = find_element(state, "TextField", "Name");
    if (!field) return false;
    reference = element_request("click", *field, state);
    return true;
  });
  return reference;
}

TEST(DesktopClipboardTest, AnApplicationPastesWhatTheAgentWroteAndTheAgentReadsWhatItCopied) {
  DesktopAgent agent;
  LaunchedApp form(kForm);
  const std::optional<std::string> click_field = form_field(agent, form);
  ASSERT_TRUE(click_field) << "the form never came up in front";

  EXPECT_EQ(number(agent.result(R"({"cmd":"clipboard","text":"pasted héllo"})"), "written"), 13);
  // While it runs, the agent serves its own text, to itself as to anyone.
  EXPECT_EQ(text(agent.result(R"({"cmd":"clipboard"})"), "text"), "pasted héllo");
  agent.result(*click_field);
  agent.result(R"({"cmd":"key","key":"v","modifiers":["control"]})");
  EXPECT_TRUE(agent.state_when([](const json::Value& state) {
    return find_element(state, "TextField", "pasted héllo").has_value();
  })) << "the paste never showed in the field";

  agent.result(R"({"cmd":"key","key":"a","modifiers":["control"]})");
  agent.result(R"({"cmd":"type","text":"copied by the form"})");
  agent.result(R"({"cmd":"key","key":"a","modifiers":["control"]})");
  agent.result(R"({"cmd":"key","key":"c","modifiers":["control"]})");
  std::string read;
  for (int attempt = 0; attempt < 50 && read != "copied by the form"; ++attempt) {
    const json::Value answer = agent.request(R"({"cmd":"clipboard"})");
    const json::Value* result = answer.as_object().find("result");
    if (result) read = text(*result, "text");
  }
  EXPECT_EQ(read, "copied by the form");
}

// Tk writes a character beyond U+FFFF as its two surrogates, three bytes each, in the text it
// serves; the agent answers with UTF-8 that a strict JSON reader takes, the character whole.
TEST(DesktopClipboardTest, TextATkApplicationCopiedIsReadAsUtf8) {
  const std::filesystem::path script = std::filesystem::temp_directory_path() /
                                       ("ombrix-tk-copy-" + std::to_string(::getpid()) + ".tcl");
  std::ofstream(script) << "wm geometry . 200x100+20+20\n"
                           "clipboard clear\n"
                           "clipboard append \"smile [encoding convertfrom utf-8 "
                           "\\xf0\\x9f\\x98\\x80] done\"\n"
                           "puts ready; flush stdout\n";
  DesktopAgent agent;
  LaunchedApp tk({"wish", script.string()});
  std::string read;
  for (int attempt = 0; attempt < 50 && read.find("done") == std::string::npos; ++attempt) {
    const json::Value answer = agent.request(R"({"cmd":"clipboard"})");
    const json::Value* result = answer.as_object().find("result");
    if (result) read = text(*result, "text");
    if (read.find("done") == std::string::npos) std::this_thread::sleep_for(100ms);
  }
  std::filesystem::remove(script);
  // The runner parsed the line strictly; the text is the character, not two replacements.
  EXPECT_EQ(read, "smile \U0001F600 done");
}

// Tk sends a text larger than its largest request in pieces (INCR).
TEST(DesktopClipboardTest, ALargeTextCopiedInPiecesIsReadWhole) {
  const std::filesystem::path script = std::filesystem::temp_directory_path() /
                                       ("ombrix-clipboard-" + std::to_string(::getpid()) + ".tcl");
  std::ofstream(script) << "clipboard clear\n"
                           "clipboard append [string repeat {0123456789é} 40000]\n"
                           "wm title . {Large copy}\n"
                           "label .l -text copied\npack .l\n";
  DesktopAgent agent;
  LaunchedApp owner({"wish", script.string()});
  ASSERT_TRUE(agent.state_when([&](const json::Value& state) {
    return window_of(state, owner.pid()) != nullptr;
  })) << "the Tk window never came up";
  std::filesystem::remove(script);
  std::string expected;
  for (int i = 0; i < 40000; ++i) expected += "0123456789é";
  const json::Value answer = agent.request(R"({"cmd":"clipboard"})");
  const json::Value* result = answer.as_object().find("result");
  ASSERT_NE(result, nullptr) << json::to_compact_string(answer).substr(0, 200);
  const std::string read = text(*result, "text");
  EXPECT_EQ(read.size(), expected.size());
  EXPECT_TRUE(read == expected) << "the text read is not the text copied";
}

}  // namespace
}  // namespace ombrix::test
