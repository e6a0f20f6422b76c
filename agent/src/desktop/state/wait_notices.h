#pragma once

// What tells a wait that the frontmost application's elements may have changed, so that it
// walks them again only then: the application's accessibility notifications, observed on its
// application element. Every walk runs on the application's main thread, while a notification
// costs it nothing it would not spend anyway. An application that refuses any of them (or a
// platform that has no observers) is not observed, and the wait polls.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "ports/accessibility.h"

namespace ombrix::desktop {

inline constexpr std::chrono::milliseconds kObserveLimit{100};

class WaitNotices {
 public:
  // Registering gives up, leaving the application unobserved, once `stopped` says so or once it
  // has taken kObserveLimit by `now`: a slow application is polled rather than kept waiting.
  WaitNotices(Accessibility& accessibility,
              std::function<std::chrono::steady_clock::time_point()> now,
              std::function<bool()> stopped)
      : accessibility_(accessibility), now_(std::move(now)), stopped_(std::move(stopped)) {}

  // Observes `pid`'s application unless it is the one followed already (a new frontmost
  // application drops the old observer). Call as a walk of it begins: what arrives from then
  // on counts as new.
  void walk_begins(Pid pid);
  // The application last walked (0: none was in front).
  std::optional<Pid> followed() const { return followed_; }
  // Whether the application followed is observed.
  bool observing() const { return static_cast<bool>(observer_); }
  // Whether a notification arrived since the last walk began; false when not observing.
  bool arrived();

 private:
  void observe(Pid pid);

  Accessibility& accessibility_;
  std::function<std::chrono::steady_clock::time_point()> now_;
  std::function<bool()> stopped_;
  std::optional<Pid> followed_;
  ObserverHandle observer_;
  std::uint64_t seen_ = 0;
};

}  // namespace ombrix::desktop
