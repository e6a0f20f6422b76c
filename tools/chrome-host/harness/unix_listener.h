#pragma once

#include <chrono>
#include <string>

#include "unique_fd.h"

// A listening Unix stream socket standing in for the host app.
class UnixListener {
 public:
  // Binds `path` (which may be longer than the relay accepts, to prove it never tries) and listens.
  explicit UnixListener(std::string path);

  const std::string& path() const { return path_; }
  // The next connection, or an invalid descriptor when none arrives within `limit`.
  UniqueFd accept(std::chrono::milliseconds limit = std::chrono::seconds(5));

 private:
  std::string path_;
  UniqueFd fd_;
};

// Binds `path` without listening, so that connecting to it is refused.
UniqueFd bind_without_listening(const std::string& path);
