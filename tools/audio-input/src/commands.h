#pragma once

#include <span>

namespace ombrix::audio_input {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitPlatformFailure = 1;
inline constexpr int kExitUnknownDevice = 2;
inline constexpr int kExitUsage = 64;

// The usage line a wrong command line gets on standard error.
inline constexpr char kUsage[] =
    "usage: ombrix-audio-input default | set <device UID> | microphone-users | "
    "audio-capture-access\n";
// What --help prints on standard output.
inline constexpr char kHelp[] =
    "usage: ombrix-audio-input default | set <device UID> | microphone-users | "
    "audio-capture-access\n"
    "  default                the default input device: its UID, a tab, its name, a newline\n"
    "                         (a tab, newline or backslash in the UID is written \\t, \\n, \\\\)\n"
    "  set <device UID>       make the device with that UID the default input\n"
    "  microphone-users       the processes recording from an input, as one JSON line:\n"
    "                         [{\"pid\":n,\"bundle\":\"...\"}]\n"
    "  audio-capture-access   granted, denied or unknown\n"
    "Exit status: 0 done, 1 the audio system failed, 2 no device has that UID, 64 usage.\n";

// Runs one command given its arguments (without the program name), writing to
// standard output and standard error; answers the exit code.
int run(std::span<const char* const> arguments);

}  // namespace ombrix::audio_input
