// TextEdit configured as a password manager: state lists none of its elements and leaves
// its window out of the screenshot, every action on it is refused, and a long type stops
// when another process brings it forward mid-way.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "desktop_harness.h"
#include "json/writer.h"
#include "mac_system.h"
#include "screenshot_decoding.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kConfigure =
    R"({"cmd":"configure","passwordManagers":["com.apple.TextEdit"]})";

std::string error_code(const json::Value& response) {
  const json::Value* error = response.is_object() ? response.as_object().find("error") : nullptr;
  return error && error->is_object() ? text(*error, "code") : std::string();
}

// The mean colour of `frame` (global points) in a state's screenshot.
sim::Rgb colour_in(const json::Value& state, const std::vector<double>& frame) {
  const std::optional<sim::RgbImage> image = screenshot_of(state);
  if (!image) {
    ADD_FAILURE() << "the screenshot does not decode";
    return {};
  }
  const json::Value& display = member(state, "display");
  const double scale = static_cast<double>(image->width) / number(display, "width");
  const auto at = [&](double point, double origin) {
    return static_cast<std::size_t>(std::max(0.0, (point - origin) * scale));
  };
  return mean_colour(
      *image, at(frame[0] + 20, number(display, "x")), at(frame[1] + 40, number(display, "y")),
      std::min<std::size_t>(at(frame[0] + frame[2] - 20, number(display, "x")), image->width),
      std::min<std::size_t>(at(frame[1] + frame[3] - 20, number(display, "y")), image->height));
}

TEST(GuardsTest, APasswordManagerIsNeitherListedNorShownNorActedOn) {
  DesktopAgent agent;
  MacApp app("com.apple.TextEdit", "TextEdit", rich_text_document("ombrix-guarded", "secret"));
  ASSERT_GT(app.pid(), 0);
  const std::optional<json::Value> open = agent.state_when([&](const json::Value& now) {
    return frontmost_pid(now) == app.pid() && find_element(now, "TextArea", "");
  });
  ASSERT_TRUE(open);
  const double window = number(*window_of(*open, app.pid()), "id");
  const std::optional<std::vector<double>> frame = first_window_frame("TextEdit");
  ASSERT_TRUE(frame);
  const sim::Rgb shown = colour_in(agent.result(R"({"cmd":"state"})"), *frame);

  agent.result(kConfigure);
  const json::Value guarded = agent.result(R"({"cmd":"state"})");
  EXPECT_TRUE(elements_of(guarded).empty()) << "a password manager's elements are listed";
  EXPECT_EQ(window_of(guarded, app.pid()), nullptr) << "a password manager's window is listed";
  // Its window is left out (what is behind shows) or painted over in grey: either way not
  // what the screenshot showed of it before.
  const sim::Rgb hidden = colour_in(guarded, *frame);
  EXPECT_TRUE(near(hidden, {128, 128, 128}, 3) || !near(hidden, shown, 8))
      << "the window still shows: " << int(hidden.r) << "," << int(hidden.g) << ","
      << int(hidden.b);

  for (const std::string& request :
       {std::string(R"({"cmd":"click","x":)") + std::to_string(frame->at(0) + 60) + R"(,"y":)" +
            std::to_string(frame->at(1) + 80) + "}",
        std::string(R"({"cmd":"type","text":"leak"})"), std::string(R"({"cmd":"menu"})"),
        std::string(R"({"cmd":"window","action":"minimize","window":)") +
            std::to_string(static_cast<long>(window)) + "}",
        std::string(R"({"cmd":"clipboard"})")}) {
    EXPECT_EQ(error_code(agent.request(request)), "password_manager") << request;
  }
  EXPECT_EQ(text_area_value("TextEdit"), "secret");
}

TEST(GuardsTest, ALongTypeStopsWhenThePasswordManagerComesForwardMidWay) {
  DesktopAgent agent;
  MacApp manager("com.apple.TextEdit", "TextEdit", rich_text_document("ombrix-manager", ""));
  ASSERT_GT(manager.pid(), 0);
  // Another TextEdit document would belong to the password manager: the typing goes to
  // Script Editor, on a script file of its own.
  const std::string script = std::filesystem::temp_directory_path() / "ombrix-typing.applescript";
  std::ofstream(script) << "";
  MacApp editor("com.apple.ScriptEditor2", "Script Editor", script);
  ASSERT_GT(editor.pid(), 0);
  ASSERT_TRUE(agent.state_when([&](const json::Value& now) {
    return frontmost_pid(now) == editor.pid() && find_element(now, "TextArea", "");
  }));
  agent.result(kConfigure);
  // Another process brings the password manager forward while the text is being typed.
  LaunchedApp intruder({"sh", "-c", "sleep 1; open -b com.apple.TextEdit"});
  // Long enough to take several seconds at 16 UTF-16 units a piece.
  const std::string text(12000, 'x');
  const json::Value answer = agent.request(R"({"cmd":"type","text":")" + text + "\"}", 120s);
  EXPECT_EQ(error_code(answer), "password_manager") << json::to_compact_string(answer);
  EXPECT_EQ(text_area_value("TextEdit"), "") << "keys reached the password manager";
  bring_forward("com.apple.ScriptEditor2");
  const std::optional<std::string> typed = text_area_value("Script Editor");
  ASSERT_TRUE(typed);
  EXPECT_GT(typed->size(), 0U) << "nothing was typed before the switch";
  EXPECT_LT(typed->size(), text.size()) << "typing did not stop";
}

}  // namespace
}  // namespace ombrix::test
