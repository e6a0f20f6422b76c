// Request lines through the agent's loop: every line must get at most one response, each a
// single line holding a JSON object, and nothing may crash, leak or hang.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "json/reader.h"
#include "request_loop.h"

namespace {

// Handlers touch the platform; here each answers with its command's name.
ombrix::Outcome answer_with_name(ombrix::Command command) {
  return ombrix::json::Value(ombrix::command_name(command));
}

void check_responses(std::string_view output, std::string_view input) {
  std::size_t responses = 0;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    if (end == std::string_view::npos) std::abort();
    const auto response = ombrix::json::parse(output.substr(0, end));
    if (!response || !response->is_object() || !response->as_object().contains("ok")) {
      std::abort();
    }
    output.remove_prefix(end + 1);
    ++responses;
  }
  const auto lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) + 1;
  if (responses > lines) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const int fd = ::memfd_create("request", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size) ||
      ::lseek(fd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  char* output = nullptr;
  std::size_t output_size = 0;
  std::FILE* stream = ::open_memstream(&output, &output_size);
  ombrix::run_request_loop(fd, stream, answer_with_name);
  std::fclose(stream);
  ::close(fd);
  check_responses(std::string_view(output, output_size), input);
  std::free(output);
  return 0;
}
