#include "desktop/input/post_event.h"

#include <chrono>
#include <utility>

namespace ombrix::desktop {

EventPoster poster_for(AgentContext& context, const EventPause& pause) {
  return EventPoster{context.platform.window_server, context.event_source, pause,
                     context.person_activity};
}

std::optional<Pid> background_process(const std::optional<WindowTarget>& background) {
  if (!background) return std::nullopt;
  return background->pid;
}

Undelivered deliver_event(const EventPoster& poster, EventHandle event,
                          std::optional<Pid> process) {
  if (!event) return {};
  const Undelivered undelivered = process ? poster.window_server.post_to_pid(*process, event)
                                          : poster.window_server.post(kHidEventTap, event);
  if (poster.activity.give_way) poster.activity.own_last_event = std::chrono::steady_clock::now();
  poster.pause();
  return undelivered;
}

void post_event(const EventPoster& poster, EventHandle event,
                const std::optional<WindowTarget>& background) {
  if (!event) return;
  std::optional<Pid> process;
  if (background) {
    poster.window_server.set_integer_field(event, kWindowUnderPointerField, background->window_id);
    poster.window_server.set_integer_field(event, kWindowUnderPointerThatCanHandleField,
                                           background->window_id);
    process = background->pid;
  }
  deliver_event(poster, std::move(event), process);
}

}  // namespace ombrix::desktop
