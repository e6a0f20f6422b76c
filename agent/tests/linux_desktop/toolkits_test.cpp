// The built agent against toolkits with habits of their own: Swing (through the ATK bridge)
// gives the words of labels and table cells only as their names and a scrolled text area's
// whole extents, Qt shows a calculator's result as the name of a frame, a document viewer
// gives a PDF's words as pages, and Qt 6 registers on the accessibility bus only when it finds
// the bus itself.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "desktop_harness.h"
#include "json/writer.h"
#include "suite_processes.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

TEST(JavaApplicationsTest, LabelsAndCellsGivenOnlyAsNamesAreListedWithTheirWords) {
  DesktopAgent agent;
  LaunchedApp form({"java",
                    "-Djavax.accessibility.assistive_technologies="
                    "org.GNOME.Accessibility.AtkWrapper",
                    "-cp", "/usr/share/java/java-atk-wrapper.jar", OMBRIX_SWING_FORM});
  const std::optional<json::Value> state = agent.state_when(
      [&](const json::Value& shown) {
        return frontmost_pid(shown) == form.pid() && find_element(shown, "TextField", "");
      },
      60s);
  ASSERT_TRUE(state) << "the Swing form never came up in front";
  for (const char* words : {"Name:", "status: idle", "apple", "pear", "7"}) {
    EXPECT_TRUE(find_element(*state, "StaticText", words))
        << words << " is not listed: " << json::to_compact_string(member(*state, "elements"));
  }
  // The text area's sixty lines scroll in a pane of five: it is listed where it shows.
  const std::optional<json::Value> notes = find_element(*state, "TextArea", "");
  ASSERT_TRUE(notes) << "the text area is not listed";
  const json::Value* window = window_of(*state, form.pid());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(inside(member(*notes, "frame"), member(*window, "bounds")))
      << json::to_compact_string(member(*notes, "frame")) << " outside "
      << json::to_compact_string(member(*window, "bounds"));
}

// A PDF whose pages hold these lines, in Helvetica, which needs no font in the file.
std::string pdf_with_pages(const std::vector<std::vector<std::string>>& pages) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string kids;
  for (const std::vector<std::string>& lines : pages) {
    std::string content = "BT /F1 24 Tf 72 700 Td 30 TL";
    for (const std::string& line : lines) content += " (" + line + ") '";
    content += " ET";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
        ">> >> /Contents " +
        std::to_string(objects.size()) + " 0 R >>");
    kids += std::to_string(objects.size()) + " 0 R ";
  }
  objects[1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
  std::string pdf = "%PDF-1.4\n";
  std::string offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const std::string offset = std::to_string(pdf.size());
    offsets += std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::string size = std::to_string(objects.size() + 1);
  pdf += "xref\n0 " + size + "\n0000000000 65535 f \n" + offsets + "trailer\n<< /Size " + size +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(pdf.size()) + "\n%%EOF\n";
  return pdf;
}

// Whether a static text of the state shows `words` among its own.
bool shows_words(const json::Value& state, std::string_view words) {
  for (const json::Value& element : elements_of(state)) {
    if (text(element, "role") == "StaticText" && text_of(element).find(words) != std::string::npos)
      return true;
  }
  return false;
}

TEST(DocumentViewerApplicationsTest, APagesWordsAreListedAndAPageOffScreenIsNot) {
  ombrix::testing::SuiteHome home("ombrix-document-viewer");
  const std::filesystem::path document = home.path() / "words.pdf";
  std::ofstream(document, std::ios::binary) << pdf_with_pages(
      {{"Ombrix reads this page", "and its second line"}, {"Words below the window"}});
  DesktopAgent agent;
  LaunchedApp viewer({"evince", document.string()});
  const std::optional<json::Value> state = agent.state_when(
      [&](const json::Value& shown) {
        return frontmost_pid(shown) == viewer.pid() && shows_words(shown, "Ombrix reads this page");
      },
      30s);
  ASSERT_TRUE(state) << "the page's words were never listed";
  EXPECT_TRUE(shows_words(*state, "and its second line"));
  EXPECT_FALSE(shows_words(*state, "Words below the window"))
      << "the second page, below the window, is listed";
}

// KCalc's result shows only as the name of a frame that draws it, its mode as a status label's.
TEST(QtCalculatorApplicationsTest, AResultComputedByClicksIsReadFromTheDisplay) {
  ombrix::testing::SuiteHome home("ombrix-qt-calculator");
  DesktopAgent agent;
  LaunchedApp calculator({"kcalc"});
  std::optional<json::Value> state = agent.state_when(
      [&](const json::Value& shown) {
        return frontmost_pid(shown) == calculator.pid() && find_element(shown, "Button", "=");
      },
      30s);
  ASSERT_TRUE(state) << "the calculator never showed its keys";
  EXPECT_TRUE(find_element(*state, "StaticText", "NORM")) << "the status bar's mode is not listed";
  for (const char* key : {"7", "×", "6", "="}) {
    const std::optional<json::Value> button = find_element(*state, "Button", key);
    ASSERT_TRUE(button) << key;
    agent.result(element_request("click", *button, *state));
    state = agent.result(R"({"cmd":"state","screenshot":false})");
  }
  EXPECT_TRUE(agent.state_when([](const json::Value& shown) {
    const std::optional<json::Value> display = find_element(shown, "StaticText", "Result Display");
    return display && text_of(*display) == "42";
  })) << "the result is not read: "
      << json::to_compact_string(member(*state, "elements"));
}

TEST(Qt6ApplicationsTest, AQt6ApplicationRegistersAndListsItsControls) {
  ombrix::testing::SuiteHome home("ombrix-qt6");
  DesktopAgent agent;
  LaunchedApp linguist({"/usr/lib/qt6/bin/linguist"});
  EXPECT_TRUE(agent.state_when(
      [&](const json::Value& shown) {
        return frontmost_pid(shown) == linguist.pid() && find_element(shown, "MenuItem", "File");
      },
      30s))
      << "the Qt 6 application listed no controls";
}

}  // namespace
}  // namespace ombrix::test
