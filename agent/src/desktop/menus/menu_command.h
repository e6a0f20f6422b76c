#pragma once

#include "agent_context.h"
#include "desktop/menus/menu_entries.h"
#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix::desktop {

inline constexpr int kMaxMenuDepth = 4;
inline constexpr std::size_t kMaxMenuEntries = 1000;

// Without a path: the frontmost application's menu bar as {"app", "menus", "truncated"}, each
// entry {"checked", "enabled", "items", "shortcut", "title"} down to kMaxMenuDepth levels and
// at most kMaxMenuEntries entries read, within the walk's time budget. With a path: opens the
// menus along it and presses the last item, titles compared in full Unicode lowercase, and
// answers {"pressed": the titles as the menus spell them}.
Outcome menu(AgentContext& context, const MenuCommand& command);

// Presses along `path`, starting among the entries of `level`, as `menu` does with a path;
// `owner` names the application in the answer for a title not found.
Outcome press_menu_path(const AgentContext& context, Accessibility& ax, const std::string& owner,
                        std::vector<MenuEntry> level, const std::vector<std::string>& path);

}  // namespace ombrix::desktop
