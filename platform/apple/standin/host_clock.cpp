#include "ombrix/apple/host_clock.h"

#include <time.h>

#include <atomic>

#include "ombrix/apple/standin/host_clock_control.h"

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

std::atomic<bool> manual_clock{false};
std::atomic<std::uint64_t> manual_ticks{0};
std::atomic<std::uint32_t> timebase_numer{1};
std::atomic<std::uint32_t> timebase_denom{1};

std::uint64_t monotonic_nanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * kNanosecondsPerSecond +
         static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace

extern "C" {

std::uint64_t mach_absolute_time(void) {
  if (manual_clock.load(std::memory_order_acquire)) {
    return manual_ticks.load(std::memory_order_acquire);
  }
  return monotonic_nanoseconds();
}

int mach_timebase_info(mach_timebase_info_t info) {
  info->numer = timebase_numer.load(std::memory_order_relaxed);
  info->denom = timebase_denom.load(std::memory_order_relaxed);
  return 0;
}

void ombrix_host_clock_set_manual(std::uint64_t ticks) {
  manual_ticks.store(ticks, std::memory_order_release);
  manual_clock.store(true, std::memory_order_release);
}

void ombrix_host_clock_advance(std::uint64_t ticks) {
  manual_ticks.fetch_add(ticks, std::memory_order_acq_rel);
}

void ombrix_host_clock_use_real(void) {
  manual_clock.store(false, std::memory_order_release);
}

void ombrix_host_clock_set_timebase(std::uint32_t numer, std::uint32_t denom) {
  timebase_numer.store(numer, std::memory_order_relaxed);
  timebase_denom.store(denom, std::memory_order_relaxed);
}
}
