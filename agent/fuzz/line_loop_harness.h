// What the fuzz targets of the two line loops share: handlers that touch no platform, the
// loop run over the input as its standard input, and the check that each answer is one line
// and no input line gets more than one.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/reader.h"
#include "json/value.h"
#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix::fuzz {

// Handlers touch the platform; here each answers with its command's name.
inline Outcome answer_with_name(Command command) {
  return json::Value(command_name(command));
}

// What `loop(fd, stream)` writes when it reads `input` from the descriptor `fd`.
template <typename Loop>
std::string output_of(std::string_view input, Loop loop) {
  const int fd = ::memfd_create("input", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()) ||
      ::lseek(fd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = ::open_memstream(&buffer, &size);
  loop(fd, stream);
  std::fclose(stream);
  ::close(fd);
  std::string output(buffer, size);
  std::free(buffer);
  return output;
}

// Aborts unless every answer is a whole line that parses and `is_answer` accepts, and there
// are no more answers than input lines.
template <typename IsAnswer>
void check_answer_lines(std::string_view output, std::string_view input, IsAnswer is_answer) {
  std::size_t answers = 0;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    if (end == std::string_view::npos) std::abort();
    const auto answer = json::parse(output.substr(0, end));
    if (!answer || !is_answer(*answer)) std::abort();
    output.remove_prefix(end + 1);
    ++answers;
  }
  const auto lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) + 1;
  if (answers > lines) std::abort();
}

}  // namespace ombrix::fuzz
