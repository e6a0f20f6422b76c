#include "request_loop.h"

#include <fcntl.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <variant>

#include "descriptor_output.h"
#include "json/reader.h"
#include "line_reader.h"
#include "protocol/decode_command.h"
#include "protocol/response.h"

namespace ombrix {
namespace {

bool is_valid_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t i = 0;
  while (i < length) {
    // Requests are mostly ASCII: skip it a word at a time.
    std::uint64_t word;
    if (i + 8 <= length) {
      std::memcpy(&word, bytes + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// Unicode White_Space, which is wider than JSON's: a line of U+00A0 is blank.
bool is_blank(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT_OR_FFFD(bytes, i, length, c);
    if (!u_isUWhiteSpace(c)) return false;
  }
  return true;
}

std::string_view strip_line_end(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

AgentError bad_request(std::string message) {
  return AgentError{ErrorCode::kBadRequest, std::move(message)};
}

}  // namespace

Outcome run_command(Command command, const Dispatch& dispatch) {
  if (const auto* type = std::get_if<TypeCommand>(&command);
      type != nullptr && type->text.empty()) {
    return bad_request("text is required");
  }
  if (auto* click = std::get_if<ClickCommand>(&command)) {
    click->count = std::clamp<std::uint8_t>(click->count, 1, 3);
  }
  if (const auto* configure = std::get_if<ConfigureCommand>(&command)) {
    // Duplicates count: the host app learns how many names it sent.
    const std::size_t sent = configure->password_managers.size();
    const std::optional<bool> give_way = configure->give_way;
    Outcome outcome = dispatch(std::move(command));
    if (!outcome.ok()) return outcome;
    json::Object result;
    result.set("passwordManagers", sent);
    if (give_way) result.set("giveWay", *give_way);
    return json::Value(std::move(result));
  }
  return dispatch(std::move(command));
}

void prepare_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is `fd`, since those below it are open by now.
    if (::open("/dev/null", O_RDWR) == -1) std::abort();
  }
  std::signal(SIGPIPE, SIG_IGN);
}

json::Value respond(std::string_view request_text, const Dispatch& dispatch) {
  std::optional<json::Value> parsed = json::parse(request_text);
  if (!parsed || !parsed->is_object()) {
    return build_response(nullptr, bad_request("Not a JSON object"));
  }
  json::Object& request = parsed->as_object();
  json::Value id;
  if (json::Value* member = request.find("id")) {
    id = std::move(*member);
    request.erase("id");
  }
  const json::Value* cmd = request.find("cmd");
  const std::string name = cmd != nullptr && cmd->is_string() ? cmd->as_string() : std::string();
  if (!command_index(name))
    return build_response(std::move(id), bad_request("Unknown command " + name));
  DecodeResult decoded = decode_command(std::move(request));
  if (auto* error = std::get_if<DecodeError>(&decoded)) {
    return build_response(std::move(id), bad_request("Bad " + name + " request: " + error->text));
  }
  return build_response(std::move(id),
                        run_command(std::get<Command>(std::move(decoded)), dispatch));
}

bool write_response_line(const json::Value& envelope, json::Sink& sink) {
  return json::write_compact(envelope, sink) && sink.write("\n");
}

bool write_response_line(const json::Value& envelope, std::FILE* output) {
  ::flockfile(output);
  bool written = false;
  if (const int fd = ::fileno(output); fd >= 0) {
    // Past stdio, which drops what a full non-blocking descriptor refused and reports an error.
    DescriptorSink sink(fd);
    written = std::fflush(output) == 0 && write_response_line(envelope, sink) && sink.flush();
  } else {
    // A stream in memory, which is never full.
    json::FileSink sink(output);
    written = write_response_line(envelope, sink) && std::fflush(output) == 0;
  }
  ::funlockfile(output);
  return written;
}

LineOutcome serve_line(std::string_view line, const Dispatch& dispatch, std::FILE* output) {
  json::Value response;
  if (line.empty()) {
    response =
        build_response(nullptr, bad_request("Request line longer than " +
                                            std::to_string(LineReader::kMaxLineBytes) + " bytes"));
  } else {
    if (!is_valid_utf8(line)) return LineOutcome::kStop;
    const std::string_view text = strip_line_end(line);
    if (is_blank(text)) return LineOutcome::kSkipped;
    response = respond(text, dispatch);
  }
  return write_response_line(response, output) ? LineOutcome::kAnswered : LineOutcome::kStop;
}

void run_request_loop(int input, std::FILE* output, const Dispatch& dispatch) {
  LineReader reader(input);
  while (const std::optional<std::string_view> line = reader.next()) {
    if (serve_line(*line, dispatch, output) == LineOutcome::kStop) return;
  }
}

}  // namespace ombrix
