#include "temp_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

TempDir::TempDir() {
  std::string pattern = "/tmp/chrome-host-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::path_of_length(std::size_t length) const {
  const std::string prefix = path_ + "/";
  if (length <= prefix.size()) throw std::invalid_argument("path length too short for TempDir");
  return prefix + std::string(length - prefix.size(), 's');
}
