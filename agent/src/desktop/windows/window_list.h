#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "agent_context.h"
#include "desktop/apps/running_app.h"
#include "desktop/windows/display_info.h"
#include "json/value.h"
#include "ports/platform_types.h"
#include "ports/platform_value.h"

namespace ombrix::desktop {

// One on-screen application window as state lists it.
struct StateWindow {
  std::int64_t id = 0;
  std::string app;  // the owner's name as the window server gives it; empty when none
  Pid pid = 0;
  Rect bounds;
  std::optional<DisplayId> display;      // the display that shows most of it
  std::optional<std::string> bundle_id;  // when the owner runs
  std::optional<std::string> title;      // when not empty
};

// A part of a password manager's window that shows on screen.
struct PasswordManagerArea {
  std::string bundle_id;  // of the window's owner
  Rect visible;
};

// The window server's on-screen list, read once.
struct WindowList {
  // Front to back: layer 0 only, at least 40 by 40 points, no window of a password manager.
  // Malformed entries are skipped.
  std::vector<StateWindow> windows;
  // What shows of every on-screen window of a password manager, whatever its layer or size (one
  // that terminated with its window still listed included): its bounds less what opaque
  // windows in front of it cover. The areas a screenshot leaves out of the picture and keeps
  // marks off.
  std::vector<PasswordManagerArea> password_manager_areas;
};

// Reads the list once and asks the workspace about each owner once; `known`, an application
// the caller has already asked about (the frontmost), is not asked about again. Never fails.
WindowList read_window_list(const AgentContext& context, std::span<const DisplayInfo> displays,
                            const std::optional<RunningApp>& known = std::nullopt);

// The windows as the answer lists them: {"app","bounds","bundleId","display","id","pid",
// "title"}, the bounds rounded.
json::Array windows_json(std::span<const StateWindow> windows);

// The first window with that id, or of that process.
const StateWindow* window_with_id(std::span<const StateWindow> windows, std::int64_t id);
const StateWindow* window_of_process(std::span<const StateWindow> windows, Pid pid);

}  // namespace ombrix::desktop
