#include "protocol_exchanges.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace ombrix::test {
namespace {

// The test program's own command line (its --gtest_filter names the test), one line.
std::string command_line() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string words((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (char& c : words) {
    if (c == '\0' || c == '\n') c = ' ';
  }
  return words;
}

}  // namespace

// One file per exchange: the test's command line, the input's length in bytes, each on a line,
// then the input and the output.
void keep_exchange(std::string_view input, std::string_view output) {
  static std::atomic<unsigned> sequence = 0;
  const std::filesystem::path folder = OMBRIX_PROTOCOL_EXCHANGES_DIR;
  std::filesystem::create_directories(folder);
  const std::filesystem::path path =
      folder / (std::to_string(::getpid()) + "-" + std::to_string(sequence++) + ".exchange");
  std::ofstream file(path, std::ios::binary);
  file << command_line() << '\n' << input.size() << '\n' << input << output;
  if (!file) throw std::runtime_error("cannot keep the exchange in " + path.string());
}

}  // namespace ombrix::test
