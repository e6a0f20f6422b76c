#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent_context.h"
#include "desktop/windows/display_info.h"
#include "json/value.h"

namespace ombrix::desktop {

// The on-screen application windows as JSON entries, in the window server's
// front-to-back order: layer 0 only, at least 40 by 40 points, no window of a
// password manager. Malformed entries are skipped; never fails.
json::Array list_windows(const AgentContext& context, std::span<const DisplayInfo> displays);

// A part of a password manager's window that shows on screen.
struct PasswordManagerArea {
  std::string bundle_id;  // of the window's owner
  Rect visible;
};

// What shows of every on-screen window of a password manager, whatever its layer or size (one
// that terminated with its window still listed included): its bounds less what opaque windows
// in front of it cover. The areas a screenshot leaves out of the picture and keeps marks off.
std::vector<PasswordManagerArea> password_manager_areas(const AgentContext& context);

// The first entry whose `member` ("id" or "pid") is an integer equal to `value`.
const json::Value* find_window(const json::Array& windows, std::string_view member,
                               std::int64_t value);

// The entry's "bounds" as a rectangle, when all four members are numbers.
std::optional<Rect> window_rect(const json::Value& entry);

}  // namespace ombrix::desktop
