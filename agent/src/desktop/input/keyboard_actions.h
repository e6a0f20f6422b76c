#pragma once

#include <cstdint>
#include <optional>

#include "agent_context.h"
#include "desktop/input/event_pause.h"
#include "desktop/input/post_event.h"
#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix::desktop {

// One key-down and one key-up event of `key_code`, each with exactly `flags`
// (0 clears every modifier), to `process` when given, otherwise at the HID tap;
// false when the platform says the key-down did not arrive.
bool press_key(const EventPoster& poster, std::uint16_t key_code, std::uint64_t flags,
               std::optional<Pid> process);

// Checks the key, then the modifiers, then runs the guard, before any event.
Outcome key(AgentContext& context, const KeyCommand& command,
            const EventPause& pause = real_event_pause());

// Types the text line by line, pressing Return between lines; answers
// {"typed": n} with n the number of characters of the whole text.
Outcome type(AgentContext& context, const TypeCommand& command,
             const EventPause& pause = real_event_pause());

}  // namespace ombrix::desktop
