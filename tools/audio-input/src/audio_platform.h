#pragma once

// CoreAudio client calls and CoreFoundation strings: the frameworks on Apple,
// the simulated audio system elsewhere.

#include "ombrix/apple/core_audio.h"
#include "ombrix/apple/core_foundation.h"
