#include <cstddef>
#include <span>

#include "commands.h"
#include "program_info.h"

int main(int argc, char** argv) {
  using namespace ombrix::audio_input;
  if (const auto answered =
          ombrix::answer_help_or_version(argc, argv, "ombrix-audio-input", kHelp)) {
    return *answered;
  }
  // A program started with an empty argument vector has no name either.
  const auto count = argc > 0 ? static_cast<std::size_t>(argc - 1) : 0;
  return run(std::span<const char* const>(argv + (argc > 0 ? 1 : 0), count));
}
