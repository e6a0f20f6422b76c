// Request lines through the agent's loop: every line must get at most one response, each a
// single line holding a JSON object, and nothing may crash, leak or hang.
#include <cstdint>
#include <string_view>

#include "line_loop_harness.h"
#include "request_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string output = ombrix::fuzz::output_of(input, [](int fd, std::FILE* stream) {
    ombrix::run_request_loop(fd, stream, ombrix::fuzz::answer_with_name);
  });
  ombrix::fuzz::check_answer_lines(output, input, [](const ombrix::json::Value& response) {
    return response.is_object() && response.as_object().contains("ok");
  });
  return 0;
}
