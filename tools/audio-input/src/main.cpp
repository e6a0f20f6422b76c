#include <cstddef>
#include <span>

#include "commands.h"

int main(int argc, char** argv) {
  // A program started with an empty argument vector has no name either.
  const auto count = argc > 0 ? static_cast<std::size_t>(argc - 1) : 0;
  return ombrix::audio_input::run(std::span<const char* const>(argv + (argc > 0 ? 1 : 0), count));
}
