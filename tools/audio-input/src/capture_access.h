#pragma once

namespace ombrix::audio_input {

// Where the system keeps the privacy framework with the preflight call.
inline constexpr char kPrivacyFrameworkPath[] =
    "/System/Library/PrivateFrameworks/TCC.framework/Versions/A/TCC";

// "granted", "denied" or "unknown": the audio-capture preflight answer of the
// library at `library_path`. Never fails; the library stays loaded.
const char* audio_capture_access(const char* library_path);

}  // namespace ombrix::audio_input
