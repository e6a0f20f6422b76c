#include "mac_system.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop_harness.h"

namespace ombrix::test {
namespace {

std::string without_newline(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

std::optional<std::string> osascript(const std::string& script) {
  const std::optional<std::string> output = system_output({"osascript", "-e", script});
  if (!output) return std::nullopt;
  return without_newline(*output);
}

std::optional<std::string> pbpaste() {
  return system_output({"pbpaste", "-Prefer", "txt"});
}

std::optional<std::string> frontmost_process() {
  return osascript(
      R"(tell application "System Events" to get name of first application process whose frontmost is true)");
}

std::optional<std::string> ui_query(const std::string& process, const std::string& query) {
  return osascript("tell application \"System Events\" to tell application process \"" + process +
                   "\" to " + query);
}

std::optional<std::string> text_area_value(const std::string& process) {
  // Found by role anywhere in the window: the applications nest it differently.
  return osascript("tell application \"System Events\" to tell application process \"" + process +
                   "\"\nrepeat with found in (entire contents of window 1)\n"
                   "if role of found is \"AXTextArea\" then return value of found\n"
                   "end repeat\nend tell");
}

std::string rich_text_document(const std::string& name, const std::string& text) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / (name + ".rtf");
  std::ofstream(path) << "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs24 "
                      << text << "}";
  return path.string();
}

std::string file_contents(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

void bring_forward(const std::string& bundle_id) {
  EXPECT_TRUE(system_output({"open", "-b", bundle_id}, std::chrono::seconds(20)))
      << "open -b " << bundle_id << " failed";
}

std::optional<std::vector<double>> first_window_frame(const std::string& process) {
  const std::optional<std::string> listed = ui_query(process, "get {position, size} of window 1");
  if (!listed) return std::nullopt;
  // "x, y, width, height"
  std::vector<double> frame;
  std::istringstream fields(*listed);
  for (std::string field; std::getline(fields, field, ',');) frame.push_back(std::stod(field));
  if (frame.size() != 4) return std::nullopt;
  return frame;
}

MacApp::MacApp(std::string bundle_id, std::string process_name, std::string document)
    : process_(std::move(process_name)) {
  std::vector<std::string> command = {"open", "-F", "-b", bundle_id};
  if (!document.empty()) command.push_back(document);
  if (!system_output(command, std::chrono::seconds(20))) {
    ADD_FAILURE() << "open -b " << bundle_id << " failed";
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const auto found =
            system_output({"pgrep", "-n", "-x", process_}, std::chrono::seconds(5))) {
      pid_ = static_cast<pid_t>(std::stol(*found));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ADD_FAILURE() << process_ << " did not start within 20 s";
}

MacApp::~MacApp() {
  // Killed rather than quit: an unsaved document must not leave a save sheet waiting.
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

}  // namespace ombrix::test
