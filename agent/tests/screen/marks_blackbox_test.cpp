// Runs the built agent for state requests with "marks" and reads the numbers
// back out of the decoded JPEG, at the corners the placement rule gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapters/simulated_mac/capture/screen_renderer.h"
#include "agent_process.h"
#include "desktop/capture/digit_font.h"
#include "desktop/capture/element_marks.h"
#include "desktop/capture/paint_over.h"
#include "json/writer.h"
#include "screenshot_decoding.h"

namespace ombrix::test {
namespace {

using desktop::kMarkDigitScale;
using desktop::kMarkLabelPadding;

enum class Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

struct Button {
  double x, y, width, height;
  Corner label;  // where its label is expected
};

// Display 1000 x 800 points, 2000 pixels across, filled by the editor's light
// window; the vault (a password manager) shows a window at 600,400 300 x 200.
std::string marks_scene(const std::vector<Button>& buttons) {
  std::string children;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const Button& b = buttons[i];
    if (!children.empty()) children += ",";
    children += R"({"attributes": {"AXRole": "AXButton", "AXTitle": "B)" + std::to_string(i) +
                R"(", "AXPosition": {"point": [)" + std::to_string(b.x) + "," +
                std::to_string(b.y) + R"(]}, "AXSize": {"size": [)" + std::to_string(b.width) +
                "," + std::to_string(b.height) + "]}}}";
  }
  return R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1000, 800], "pixelWidth": 2000, "main": true}],
  "windows": [
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 103,
     "kCGWindowOwnerName": "Vault", "kCGWindowBounds": {"X": 600, "Y": 400, "Width": 300, "Height": 200}},
    {"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 101,
     "kCGWindowOwnerName": "Editor", "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 1000, "Height": 800}}],
  "apps": [
    {"pid": 10, "name": "Editor", "bundleId": "com.editor", "ax": {"attributes": {
      "AXChildren": [)" +
         children + R"(]}}},
    {"pid": 30, "name": "Vault", "bundleId": "com.pm"}],
  "frontmost": 10})";
}

double luma(const sim::RgbImage& image, long x, long y) {
  if (x < 0 || y < 0 || x >= static_cast<long>(image.width) ||
      y >= static_cast<long>(image.height)) {
    return 0;
  }
  const std::uint8_t* p =
      &image.pixels[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 3];
  return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

// The digits of a label whose top-left corner is at `x`, `y`, read by the
// brightness at the middle of each font pixel; '?' for a cell that is no digit.
std::string read_label(const sim::RgbImage& image, long x, long y, std::size_t digits) {
  std::string number;
  for (std::size_t d = 0; d < digits; ++d) {
    const long left = x + kMarkLabelPadding +
                      static_cast<long>(d) * (desktop::kDigitColumns + 1) * kMarkDigitScale;
    char read = '?';
    for (int digit = 0; digit < 10 && read == '?'; ++digit) {
      bool all = true;
      for (int row = 0; row < desktop::kDigitRows && all; ++row) {
        for (int column = 0; column < desktop::kDigitColumns && all; ++column) {
          const bool lit =
              luma(image, left + column * kMarkDigitScale + kMarkDigitScale / 2,
                   y + kMarkLabelPadding + row * kMarkDigitScale + kMarkDigitScale / 2) > 170;
          all = lit == desktop::digit_pixel(digit, column, row);
        }
      }
      if (all) read = static_cast<char>('0' + digit);
    }
    number += read;
  }
  return number;
}

sim::RgbImage screenshot_of(const json::Value& response) {
  const json::Value* shot = response.as_object().find("result")->as_object().find("screenshot");
  const auto bytes = decode_base64(shot->as_object().find("b64")->as_string());
  return decode_jpeg(*bytes).value_or(sim::RgbImage{});
}

TEST(MarksAgentTest, EveryListedElementsNumberIsReadableAtItsCorner) {
  struct Case {
    const char* name;
    int max_edge;
    std::vector<Button> buttons;
  };
  using enum Corner;
  std::vector<Button> grid;
  for (int i = 0; i < 12; ++i) {
    grid.push_back({50.0 + (i % 4) * 200, 60.0 + (i / 4) * 150, 120, 40, kTopLeft});
  }
  const Case cases[] = {
      {"apart, full size", 2000, {{100, 100, 200, 50, kTopLeft}, {400, 300, 80, 30, kTopLeft}}},
      {"apart, small", 400, {{100, 100, 200, 50, kTopLeft}, {400, 300, 80, 30, kTopLeft}}},
      {"same frame twice", 1280, {{200, 200, 240, 80, kTopLeft}, {200, 200, 240, 80, kTopRight}}},
      {"four on one frame",
       2000,
       {{200, 200, 240, 80, kTopLeft},
        {200, 200, 240, 80, kTopRight},
        {200, 200, 240, 80, kBottomLeft},
        {200, 200, 240, 80, kBottomRight}}},
      {"nested, the inner one at its own corner",
       1280,
       {{100, 100, 400, 300, kTopLeft}, {100, 100, 120, 40, kTopRight}}},
      {"two-digit numbers", 1280, grid},
      // At 2 pixels a point the first label spans pixels 60 to 70 and the second would start
      // at 66: the overlap lies on each side of pixel 64, where label lookups are bucketed.
      {"overlapping labels across a 64-pixel line",
       2000,
       {{30, 30, 100, 40, kTopLeft}, {33, 33, 100, 40, kTopRight}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AgentRun run =
        run_agent(marks_scene(c.buttons), {R"({"cmd":"state","marks":true,"quality":1,"maxEdge":)" +
                                           std::to_string(c.max_edge) + R"(,"id":1})"});
    ASSERT_EQ(run.responses.size(), 1u) << run.standard_error;
    const sim::RgbImage image = screenshot_of(run.responses[0]);
    ASSERT_GT(image.width, 0u);
    const double scale = static_cast<double>(image.width) / 1000;
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
      const Button& b = c.buttons[i];
      const std::string number = std::to_string(i + 1);
      const desktop::PixelRect frame = desktop::to_pixels(
          {b.x, b.y, b.width, b.height}, {0, 0, 1000, 800}, image.width, image.height);
      const desktop::PixelRect size = desktop::label_rect(i + 1, 0, 0);
      const bool right = b.label == kTopRight || b.label == kBottomRight;
      const bool bottom = b.label == kBottomLeft || b.label == kBottomRight;
      const long x = right ? frame.x1 - size.x1 : frame.x0;
      const long y = bottom ? frame.y1 - size.y1 : frame.y0;
      EXPECT_EQ(read_label(image, x, y, number.size()), number)
          << "element " << number << " at scale " << scale;
      // The label is filled with the mark colour below its digits: magenta, not the light body.
      const auto at = [](long v) { return static_cast<std::size_t>(v); };
      const sim::Rgb fill =
          mean_colour(image, at(x), at(y + size.y1 - 2), at(x + size.x1), at(y + size.y1));
      EXPECT_LT(fill.g, 80) << "element " << number;
      EXPECT_GT(fill.r, fill.g + 100) << "element " << number;
    }
  }
}

TEST(MarksAgentTest, NothingIsDrawnOnAPasswordManagersArea) {
  // The button runs from outside the vault's window into it.
  const std::vector<Button> buttons = {{500, 300, 300, 200, Corner::kTopLeft}};
  const AgentRun run = run_agent(
      marks_scene(buttons), {R"({"cmd":"configure","passwordManagers":["com.pm"],"id":0})",
                             R"({"cmd":"state","marks":true,"quality":1,"maxEdge":1000,"id":1})"});
  ASSERT_EQ(run.responses.size(), 2u) << run.standard_error;
  const sim::RgbImage image = screenshot_of(run.responses[1]);
  ASSERT_EQ(image.width, 1000u);
  // One pixel a point: the bottom edge at y 498..500 is drawn left of the vault (x < 600)
  // and not over it; the right edge at x 798..800 is not drawn below y 400.
  EXPECT_TRUE(near(mean_colour(image, 510, 498, 590, 500), desktop::kMarkColour, 60));
  EXPECT_FALSE(near(mean_colour(image, 610, 498, 790, 500), desktop::kMarkColour, 120));
  EXPECT_TRUE(near(mean_colour(image, 798, 310, 800, 390), desktop::kMarkColour, 60));
  EXPECT_FALSE(near(mean_colour(image, 798, 410, 800, 490), desktop::kMarkColour, 120));
  EXPECT_EQ(read_label(image, 500, 300, 1), "1");
}

// A region is a closer look: two pixels a point on this display, marks and the password
// manager's clearing placed within it as on the whole display.
TEST(MarksAgentTest, ARegionIsMarkedAndClearedWithinItself) {
  // The first button lies in the region, the second outside it; the vault's window covers
  // the region's lower right quarter.
  const std::vector<Button> buttons = {{460, 320, 100, 40, Corner::kTopLeft},
                                       {100, 100, 100, 40, Corner::kTopLeft}};
  const AgentRun run = run_agent(
      marks_scene(buttons), {R"({"cmd":"configure","passwordManagers":["com.pm"],"id":0})",
                             R"({"cmd":"state","marks":true,"quality":1,"maxEdge":4000,)"
                             R"("region":{"x":400,"y":300,"width":400,"height":200},"id":1})"});
  ASSERT_EQ(run.responses.size(), 2u) << run.standard_error;
  const json::Object& result = run.responses[1].as_object().find("result")->as_object();
  EXPECT_EQ(json::to_compact_string(*result.find("region")),
            R"({"height":200,"width":400,"x":400,"y":300})");
  EXPECT_EQ(result.find("elements")->as_array().size(), 1u);
  const sim::RgbImage image = screenshot_of(run.responses[1]);
  ASSERT_EQ(image.width, 800u);
  ASSERT_EQ(image.height, 400u);
  EXPECT_EQ(read_label(image, 120, 40, 1), "1");
  // Where the vault's window is (from 600,400 in points, 400,200 in pixels) only the editor's
  // body shows, unmarked.
  EXPECT_TRUE(near(mean_colour(image, 420, 220, 780, 380), sim::kWindowBody, 20));
}

// The vault's window behind the editor's, whose right edge at x 700 leaves the vault's part
// from 700 to 900 showing. Marks are kept off only what shows: a button over the covered part is
// marked, one wholly over the part that shows is not, and the answer says which.
TEST(MarksAgentTest, MarksAreKeptOffOnlyWhatShowsOfAPasswordManager) {
  std::string scene = marks_scene({{610, 410, 80, 40, Corner::kTopLeft},
                                   {720, 420, 150, 60, Corner::kTopLeft},
                                   {100, 100, 80, 40, Corner::kTopLeft}});
  const std::string vault =
      R"({"kCGWindowLayer": 0, "kCGWindowOwnerPID": 30, "kCGWindowNumber": 103,
     "kCGWindowOwnerName": "Vault", "kCGWindowBounds": {"X": 600, "Y": 400, "Width": 300, "Height": 200}},)";
  const std::string editor =
      R"({"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 101,
     "kCGWindowOwnerName": "Editor", "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 1000, "Height": 800}}])";
  scene.replace(scene.find(vault), vault.size(), "");
  scene.replace(scene.find(editor), editor.size(),
                R"({"kCGWindowLayer": 0, "kCGWindowOwnerPID": 10, "kCGWindowNumber": 101,
     "kCGWindowBounds": {"X": 0, "Y": 0, "Width": 700, "Height": 800}},)" +
                    vault.substr(0, vault.size() - 1) + "]");
  const AgentRun run =
      run_agent(scene, {R"({"cmd":"configure","passwordManagers":["com.pm"],"id":0})",
                        R"({"cmd":"state","marks":true,"quality":1,"maxEdge":1000,"id":1})"});
  ASSERT_EQ(run.responses.size(), 2u) << run.standard_error;
  const json::Object& result = run.responses[1].as_object().find("result")->as_object();
  ASSERT_NE(result.find("unmarked"), nullptr) << json::to_compact_string(run.responses[1]);
  EXPECT_EQ(json::to_compact_string(*result.find("unmarked")), "[2]");
  const sim::RgbImage image = screenshot_of(run.responses[1]);
  ASSERT_EQ(image.width, 1000u);
  EXPECT_EQ(read_label(image, 610, 410, 1), "1");
  EXPECT_EQ(read_label(image, 100, 100, 1), "3");
  // Nothing of element 2 is drawn where the vault shows, its outline included.
  EXPECT_FALSE(near(mean_colour(image, 720, 420, 870, 422), desktop::kMarkColour, 120));
}

// A password manager that quit while its window is still listed is out of the capture's list of
// applications, so the capture cannot leave its window out: the agent paints over what shows.
TEST(MarksAgentTest, APasswordManagersWindowTheCaptureCannotLeaveOutIsPaintedOver) {
  std::string scene = marks_scene({});
  const std::string vault = R"({"pid": 30, "name": "Vault", "bundleId": "com.pm")";
  scene.replace(scene.find(vault), vault.size(), vault + R"(, "terminated": true)");
  for (const bool marks : {false, true}) {
    const AgentRun run =
        run_agent(scene, {R"({"cmd":"configure","passwordManagers":["com.pm"],"id":0})",
                          std::string(R"({"cmd":"state","quality":1,"maxEdge":1000,"marks":)") +
                              (marks ? "true" : "false") + "}"});
    ASSERT_EQ(run.responses.size(), 2u) << run.standard_error;
    const sim::RgbImage image = screenshot_of(run.responses[1]);
    ASSERT_EQ(image.width, 1000u);
    EXPECT_TRUE(near(mean_colour(image, 602, 402, 898, 598), desktop::kPaintedOver, 4)) << marks;
    EXPECT_TRUE(near(mean_colour(image, 100, 100, 500, 300), sim::kWindowBody, 20)) << marks;
  }
}

TEST(MarksAgentTest, WithoutMarksThePictureIsUnmarked) {
  const std::vector<Button> buttons = {{100, 100, 200, 50, Corner::kTopLeft}};
  const AgentRun run = run_agent(
      marks_scene(buttons), {R"({"cmd":"state","quality":1,"maxEdge":1000,"id":1})",
                             R"({"cmd":"state","marks":false,"quality":1,"maxEdge":1000,"id":2})"});
  ASSERT_EQ(run.responses.size(), 2u) << run.standard_error;
  for (const json::Value& response : run.responses) {
    const sim::RgbImage image = screenshot_of(response);
    EXPECT_TRUE(near(mean_colour(image, 100, 100, 300, 102), sim::kWindowBody, 20));
    EXPECT_EQ(read_label(image, 100, 100, 1), "?");
  }
  const AgentRun refused = run_agent(marks_scene(buttons), {R"({"cmd":"state","marks":1,"id":1})"});
  ASSERT_EQ(refused.responses.size(), 1u);
  EXPECT_EQ(json::to_compact_string(*refused.responses[0].as_object().find("ok")), "false");
}

}  // namespace
}  // namespace ombrix::test
