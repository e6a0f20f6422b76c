#pragma once

// What the Linux desktop suites and their benchmark share about the applications
// they start: a home folder of their own, each program in a process group of its
// own, and telling which processes a program started.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ombrix::testing {

// A fresh home folder for the applications, with HOME and the XDG folders pointing
// into it while it lives: no session left by an earlier run to restore, no
// browser's first-run pages, no word processor's tip of the day in front of the
// document.
class SuiteHome {
 public:
  // `name` starts the folder's name, which the process id makes unique.
  explicit SuiteHome(const std::string& name);
  ~SuiteHome();
  SuiteHome(const SuiteHome&) = delete;
  SuiteHome& operator=(const SuiteHome&) = delete;

  // `command` with "{home}" in any argument replaced by this folder.
  std::vector<std::string> command(std::vector<std::string> command) const;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Starts `arguments` (the program looked up on PATH) in a process group of its own, so
// that killing the group ends whatever it started; standard input from /dev/null,
// standard output to `output`, errors to /dev/null. -1 when it cannot start.
pid_t spawn_in_own_group(const std::vector<std::string>& arguments,
                         const std::string& output = "/dev/null");

// Whether `pid` is `launcher` or a process it started (the word processor's launcher
// runs it as a child).
bool started_by(pid_t pid, pid_t launcher);

}  // namespace ombrix::testing
