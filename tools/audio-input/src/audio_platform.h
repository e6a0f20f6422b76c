#pragma once

// CoreAudio client calls and CoreFoundation strings: the frameworks on Apple,
// the simulated audio system elsewhere.

#if defined(__APPLE__)
#include <CoreAudio/CoreAudio.h>
#include <CoreFoundation/CoreFoundation.h>
#else
#include "core_audio.h"
#endif
