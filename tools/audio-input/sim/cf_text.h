#pragma once

#include <optional>
#include <string>

#include "ombrix/apple/core_foundation.h"

namespace ombrix::audio_sim {

// The UTF-8 text of a string; empty for a null string or one that cannot be converted.
std::optional<std::string> utf8_text(CFStringRef string);

}  // namespace ombrix::audio_sim
