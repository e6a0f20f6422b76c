#include "desktop/input/keyboard_actions.h"

#include <algorithm>
#include <string>
#include <utility>

#include "desktop/input/key_codes.h"
#include "desktop/input/layout_key_code.h"
#include "desktop/input/modifier_flags.h"
#include "desktop/input/stop_points.h"
#include "desktop/input/typing_text.h"
#include "desktop/safeguards/guard.h"
#include "desktop/safeguards/secure_input.h"

namespace ombrix::desktop {
namespace {

// Typed text rides on events of this key code; the attached string is what
// the application receives.
constexpr std::uint16_t kTypingKeyCode = 0;

Undelivered post_key_event(const EventPoster& poster, std::uint16_t key_code, bool key_down,
                           std::uint64_t flags, std::optional<Pid> process) {
  EventHandle event = poster.window_server.create_keyboard_event(poster.source, key_code, key_down);
  if (event) poster.window_server.set_flags(event, flags);
  return deliver_event(poster, std::move(event), process);
}

// Gives how many units at the end of `chunk` did not arrive with it.
std::size_t post_text_event(const EventPoster& poster, std::u16string_view chunk, bool key_down,
                            std::optional<Pid> process) {
  EventHandle event =
      poster.window_server.create_keyboard_event(poster.source, kTypingKeyCode, key_down);
  if (event) {
    poster.window_server.set_unicode_string(event, chunk);
    // Without flags of its own the event carries the modifiers the user holds, and a typed q
    // under a held Command quits the front application.
    poster.window_server.set_flags(event, 0);
  }
  return std::min(deliver_event(poster, std::move(event), process).text_units, chunk.size());
}

// The answer when typing ends before the whole text arrived.
AgentError typed_only(std::size_t typed, std::size_t total) {
  return AgentError{ErrorCode::kFailed, "Only " + std::to_string(typed) + " of " +
                                            std::to_string(total) + " characters could be typed"};
}

}  // namespace

bool press_key(const EventPoster& poster, std::uint16_t key_code, std::uint64_t flags,
               std::optional<Pid> process) {
  const bool arrived = !post_key_event(poster, key_code, true, flags, process).whole_event;
  post_key_event(poster, key_code, false, flags, process);
  return arrived;
}

Outcome key(AgentContext& context, const KeyCommand& command, const EventPause& pause) {
  const std::optional<std::uint16_t> code = key_code_for(command.key);
  if (!code) return AgentError{ErrorCode::kBadRequest, "Unknown key " + command.key};
  Result<std::uint64_t> modifiers = modifier_flags(command.modifiers);
  if (!modifiers.ok()) return std::move(modifiers).error();
  const std::uint64_t flags = modifiers.value();
  const std::optional<Pid> process = background_process(command.background);
  if (auto refusal = guard_action(context, std::nullopt, process)) return std::move(*refusal);
  if (auto refusal = refuse_keystrokes_under_secure_input(context)) return std::move(*refusal);

  const bool with_command = (flags & *modifier_flag_for("command")) != 0;
  const std::uint16_t layout_code =
      layout_key_code(context.platform.window_server, command.key, *code, with_command);
  if (!press_key(poster_for(context, pause), layout_code, flags, process)) {
    return AgentError{ErrorCode::kFailed, "The key press could not be delivered"};
  }
  return json::Value(json::Object{});
}

Outcome type(AgentContext& context, const TypeCommand& command, const EventPause& pause) {
  const std::optional<Pid> process = background_process(command.background);
  // A long text takes seconds; whatever comes to the front meanwhile (a password manager, the
  // lock screen, a secure field) must not receive the rest, so the guards run again before
  // every chunk and every Return, the first time before any event.
  const EventPoster poster = poster_for(context, pause);
  const std::size_t total = count_scalar_values(command.text);
  std::size_t typed = 0;
  const auto stopped = [&] {
    return stopped_after(std::to_string(typed) + " of " + std::to_string(total) + " characters");
  };
  bool first = true;
  for (std::string_view line : split_lines(command.text)) {
    if (!first) {
      if (stop_requested(context)) return stopped();
      if (auto refusal = guard_action(context, std::nullopt, process)) return std::move(*refusal);
      if (auto refusal = refuse_keystrokes_under_secure_input(context)) {
        return std::move(*refusal);
      }
      if (!press_key(poster, RETURN_KEY_CODE, 0, process)) return typed_only(typed, total);
      report_progress(context, ++typed, total);
    }
    first = false;
    const std::u16string units = to_utf16(line);
    for (std::u16string_view chunk : utf16_chunks(units)) {
      if (stop_requested(context)) return stopped();
      if (auto refusal = guard_action(context, std::nullopt, process)) return std::move(*refusal);
      if (auto refusal = refuse_keystrokes_under_secure_input(context)) {
        return std::move(*refusal);
      }
      // The text goes in with the key press.
      const std::size_t undelivered = post_text_event(poster, chunk, true, process);
      post_text_event(poster, chunk, false, process);
      typed += count_scalar_values(chunk.substr(0, chunk.size() - undelivered));
      report_progress(context, typed, total);
      // What followed a lost character would land out of place: typing ends at the first.
      if (undelivered > 0) return typed_only(typed, total);
    }
  }
  json::Object result;
  result.set("typed", total);
  return json::Value(std::move(result));
}

}  // namespace ombrix::desktop
