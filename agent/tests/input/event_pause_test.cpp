#include "desktop/input/event_pause.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>

namespace ombrix::desktop {
namespace {

std::atomic<int> g_alarms{0};

void count_alarm(int) {
  g_alarms.fetch_add(1, std::memory_order_relaxed);
}

// A timer signal every millisecond interrupts the sleep; the pause must still
// last its full length.
TEST(EventPause, SleepsTheFullTimeThroughSignals) {
  struct sigaction action {};
  action.sa_handler = count_alarm;
  action.sa_flags = 0;  // no SA_RESTART: nanosleep returns EINTR
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  const itimerval every_ms{.it_interval = {0, 1000}, .it_value = {0, 1000}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every_ms, nullptr), 0);

  const auto start = std::chrono::steady_clock::now();
  sleep_through_interruptions(EVENT_PAUSE);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &previous, nullptr);

  // The first expiry comes 1 ms in, long before the pause ends; later ones merge while a
  // signal is still pending on a busy machine, so only one is certain.
  EXPECT_GE(g_alarms.load(), 1);
  EXPECT_GE(elapsed, EVENT_PAUSE);
}

TEST(EventPause, RealPauseLastsEightMilliseconds) {
  const auto start = std::chrono::steady_clock::now();
  real_event_pause()();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(8));
}

}  // namespace
}  // namespace ombrix::desktop
