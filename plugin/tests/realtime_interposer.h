// Counts allocator and mutex-lock calls made anywhere in the process while armed.
#pragma once

#include "ombrix/apple/core_foundation.h"

namespace ombrix::microphone::testing {

struct RealtimeCounts {
  UInt64 allocations;  // malloc, calloc, realloc, aligned allocations and free
  UInt64 mutex_locks;
};

void arm_realtime_counters();
RealtimeCounts disarm_realtime_counters();

}  // namespace ombrix::microphone::testing
