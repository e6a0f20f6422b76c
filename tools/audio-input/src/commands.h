#pragma once

#include <span>

namespace ombrix::audio_input {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitPlatformFailure = 1;
inline constexpr int kExitUnknownDevice = 2;
inline constexpr int kExitUsage = 64;

// Runs one command given its arguments (without the program name), writing to
// standard output and standard error; answers the exit code.
int run(std::span<const char* const> arguments);

}  // namespace ombrix::audio_input
