// The host tick clock: mach_absolute_time and its timebase (ticks × numer ÷ denom = nanoseconds).
// On Apple it is the kernel's; elsewhere the stand-in counts nanoseconds of the monotonic clock
// (timebase 1/1) unless a test drives it through host_clock_control.h.
#pragma once

#if defined(__APPLE__)
#include <mach/mach_time.h>
#else
#include <cstdint>

struct ombrix_mach_timebase_info {
  std::uint32_t numer;
  std::uint32_t denom;
};
typedef ombrix_mach_timebase_info mach_timebase_info_data_t;
typedef ombrix_mach_timebase_info* mach_timebase_info_t;

extern "C" {
std::uint64_t mach_absolute_time(void);
// Answers 0 (KERN_SUCCESS).
int mach_timebase_info(mach_timebase_info_t info);
}
#endif
