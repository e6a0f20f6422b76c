#pragma once

#include <string_view>

#include "core_foundation.h"

namespace ombrix::audio_sim {

// A new string holding exactly `bytes` (which may hold NUL); the caller releases it.
CFStringRef make_cf_string(std::string_view bytes);
// The bytes of a string made here.
std::string_view cf_string_bytes(CFStringRef string);

}  // namespace ombrix::audio_sim
