// Off Apple only: lets tests and simulations drive the stand-in host clock.
#pragma once

#include <cstdint>

extern "C" {
// From now on mach_absolute_time answers `ticks` until changed again.
void ombrix_host_clock_set_manual(std::uint64_t ticks);
// Adds `ticks` to the manual clock.
void ombrix_host_clock_advance(std::uint64_t ticks);
// Back to the monotonic clock.
void ombrix_host_clock_use_real(void);
// What mach_timebase_info reports; the real clock is only meaningful with 1/1.
void ombrix_host_clock_set_timebase(std::uint32_t numer, std::uint32_t denom);
}
