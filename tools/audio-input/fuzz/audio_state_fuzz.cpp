// Any state file text is either refused with a message or read; a read state
// written back with a new default input reads again as the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "audio_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto parsed = ombrix::audio_sim::parse_state(text, error);
  if (!parsed) {
    if (error.empty()) std::abort();
    return 0;
  }
  const AudioObjectID device = parsed->state.default_input + 1;
  const auto again = ombrix::audio_sim::parse_state(
      ombrix::audio_sim::state_text_with_default_input(parsed->document, device), error);
  if (!again || again->state.default_input != device ||
      again->state.devices.size() != parsed->state.devices.size() ||
      again->state.processes.size() != parsed->state.processes.size() ||
      again->state.failures.size() != parsed->state.failures.size()) {
    std::abort();
  }
  return 0;
}
