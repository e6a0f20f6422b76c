#pragma once

// The Mac's own view, asked through its programs (System Events through osascript,
// pbpaste, pgrep), and applications started fresh for a scenario. Apple events go
// only to System Events (the one target run-suite.sh's preflight checks); every call
// has a deadline, so an event that would wait for a person's consent fails the test
// instead of hanging it.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace ombrix::test {

// The output of an AppleScript without its trailing newline; nothing when it fails.
std::optional<std::string> osascript(const std::string& script);

// The pasteboard's plain text as pbpaste gives it.
std::optional<std::string> pbpaste();

// The name of the frontmost process as System Events reports it.
std::optional<std::string> frontmost_process();

// What System Events answers for `query` of `process` ("get name of window 1").
std::optional<std::string> ui_query(const std::string& process, const std::string& query);

// The first window of `process` as System Events reports it: x, y, width, height.
std::optional<std::vector<double>> first_window_frame(const std::string& process);

// The value of the first text area of `process`'s front window (TextEdit's document,
// Script Editor's script), as System Events reads it.
std::optional<std::string> text_area_value(const std::string& process);

// A rich-text document of `text` in a scratch folder, for TextEdit to open instead of
// asking which document to open; its path.
std::string rich_text_document(const std::string& name, const std::string& text);

// The file's contents; empty when it cannot be read.
std::string file_contents(const std::string& path);

// Brings an application forward as the Dock does, through `open`.
void bring_forward(const std::string& bundle_id);

// An application started fresh (no windows restored) by `open`, on `document` when one is
// given, and killed when the scenario ends (nothing of it is kept).
class MacApp {
 public:
  MacApp(std::string bundle_id, std::string process_name, std::string document = "");
  ~MacApp();
  MacApp(const MacApp&) = delete;
  MacApp& operator=(const MacApp&) = delete;

  // Its pid once it runs; 0 when it did not start in time.
  pid_t pid() const { return pid_; }
  const std::string& process() const { return process_; }

 private:
  std::string process_;
  pid_t pid_ = 0;
};

}  // namespace ombrix::test
