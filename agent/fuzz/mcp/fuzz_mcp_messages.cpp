// MCP message lines through ombrix-mcp's loop: every answer must be one line holding a JSON-RPC
// 2.0 response (or a batch of them), no line may get more than one answer, and nothing may
// crash, leak or hang.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "json/reader.h"
#include "mcp/message_loop.h"

namespace {

// Handlers touch the platform; here each answers with its command's name.
ombrix::Outcome answer_with_name(ombrix::Command command) {
  return ombrix::json::Value(ombrix::command_name(command));
}

bool is_response(const ombrix::json::Value& value) {
  if (!value.is_object()) return false;
  const ombrix::json::Value* version = value.as_object().find("jsonrpc");
  const bool has_one = value.as_object().contains("result") != value.as_object().contains("error");
  return version != nullptr && version->is_string() && version->as_string() == "2.0" && has_one &&
         value.as_object().contains("id");
}

void check_answers(std::string_view output, std::string_view input) {
  std::size_t answers = 0;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    if (end == std::string_view::npos) std::abort();
    const auto answer = ombrix::json::parse(output.substr(0, end));
    if (!answer) std::abort();
    if (answer->is_array()) {
      if (answer->as_array().empty()) std::abort();
      for (const auto& element : answer->as_array()) {
        if (!is_response(element)) std::abort();
      }
    } else if (!is_response(*answer)) {
      std::abort();
    }
    output.remove_prefix(end + 1);
    ++answers;
  }
  const auto lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) + 1;
  if (answers > lines) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const int fd = ::memfd_create("messages", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size) ||
      ::lseek(fd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  char* output = nullptr;
  std::size_t output_size = 0;
  std::FILE* stream = ::open_memstream(&output, &output_size);
  ombrix::mcp::Server server(answer_with_name, {"com.example.vault"});
  ombrix::mcp::serve_messages(fd, stream, server);
  std::fclose(stream);
  ::close(fd);
  check_answers(std::string_view(output, output_size), input);
  std::free(output);
  return 0;
}
