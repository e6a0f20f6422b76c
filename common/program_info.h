#pragma once

// What every Ombrix program answers to `--help` and `--version` given as its only argument:
// its usage or its name and the project's version on standard output, and exit status 0. Any
// other arguments are left to the program, so a program started with none (the agent, by the
// host app) or with the browser's own (the relay) does exactly what it did before.

#include <cstdio>
#include <optional>
#include <string_view>

namespace ombrix {

inline constexpr std::string_view kVersion = OMBRIX_VERSION;

// The exit status when `argv` is `program --help` or `program --version` and it was answered.
inline std::optional<int> answer_help_or_version(int argc, const char* const* argv,
                                                 std::string_view program, std::string_view usage) {
  if (argc != 2) return std::nullopt;
  const std::string_view argument = argv[1];
  if (argument == "--help") {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
  } else if (argument == "--version") {
    std::printf("%.*s (Ombrix) %.*s\n", static_cast<int>(program.size()), program.data(),
                static_cast<int>(kVersion.size()), kVersion.data());
  } else {
    return std::nullopt;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace ombrix
