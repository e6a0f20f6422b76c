#pragma once

#include <cstddef>
#include <string>

// A fresh directory under /tmp, removed with everything in it when dropped.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::string& path() const { return path_; }
  // A path inside the directory that is exactly `length` bytes long.
  std::string path_of_length(std::size_t length) const;

 private:
  std::string path_;
};
