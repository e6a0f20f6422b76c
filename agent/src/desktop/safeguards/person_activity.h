#pragma once

#include <chrono>
#include <optional>

namespace ombrix::desktop {

// What the agent knows of the person's own use of keyboard and pointer (give_way.h).
struct PersonActivity {
  // Whether actions give way to the person; off until `configure` turns it on.
  bool give_way = false;
  // When the running request began.
  std::chrono::steady_clock::time_point request_began{};
  // When the agent last posted an event of its own.
  std::optional<std::chrono::steady_clock::time_point> own_last_event;
  // The person's last input as last seen, when one was told apart from the agent's.
  std::optional<std::chrono::steady_clock::time_point> person_last_input;
};

}  // namespace ombrix::desktop
