// The host tick clock: mach_absolute_time and its timebase (ticks × numer ÷ denom = nanoseconds).
// On Apple it is the kernel's; elsewhere the stand-in counts nanoseconds of the monotonic clock
// (timebase 1/1) unless a test drives it through standin/host_clock_control.h.
#pragma once

#include "ombrix/apple/declarations.h"

#if !OMBRIX_APPLE_DECLARED
#include <mach/mach_time.h>
#else
#include <cstdint>

OMBRIX_APPLE_VALUES_BEGIN
typedef int kern_return_t;
// Apple names the struct like the function; a distinct tag keeps GCC's -Wshadow quiet.
struct ombrix_mach_timebase_info {
  uint32_t numer;
  uint32_t denom;
};
typedef ombrix_mach_timebase_info* mach_timebase_info_t;
typedef ombrix_mach_timebase_info mach_timebase_info_data_t;
OMBRIX_APPLE_VALUES_END

extern "C" {
uint64_t mach_absolute_time(void);
// Answers 0 (KERN_SUCCESS).
kern_return_t mach_timebase_info(mach_timebase_info_t info);
}
#endif
