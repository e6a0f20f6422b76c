#pragma once

#include <cstdio>

namespace ombrix::audio_input {

// Writes the NUL-terminated bytes as a JSON string: bytes 1 to 31 as \u00xx,
// quote and backslash escaped, every other byte unchanged so UTF-8 passes.
void print_json_string(const char* bytes, std::FILE* out);

}  // namespace ombrix::audio_input
