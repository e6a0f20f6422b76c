#include "desktop/menus/menu_command.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "desktop/apps/full_lowercase.h"
#include "desktop/apps/running_app.h"
#include "desktop/attributes/attributes.h"
#include "desktop/ax/element_collection.h"
#include "desktop/ax/process_messaging_timeout.h"
#include "desktop/input/stop_points.h"
#include "desktop/menus/menu_entries.h"
#include "desktop/safeguards/guard.h"
#include "ports/ax_names.h"

namespace ombrix::desktop {
namespace {

// Bounds the listing by depth, by the number of entries read and by time; a stop ends it too.
class MenuWalk {
 public:
  MenuWalk(const AgentContext& context, Accessibility& ax)
      : context_(context), ax_(ax), deadline_(walk_deadline(std::chrono::steady_clock::now())) {}

  json::Array list(const ElementHandle& element, const std::optional<PlatformValue>& children,
                   int depth) {
    json::Array items;
    if (!within_limits()) return items;
    for (MenuEntry& entry : menu_entries(ax_, element, children, &read_)) {
      json::Object item;
      item.set("title", entry.title);
      item.set("enabled", entry.enabled);
      item.set("checked", entry.checked);
      if (entry.shortcut) {
        json::Object shortcut;
        shortcut.set("key", entry.shortcut->key);
        shortcut.set("modifiers", json::Array(entry.shortcut->modifiers.begin(),
                                              entry.shortcut->modifiers.end()));
        item.set("shortcut", std::move(shortcut));
      }
      if (entry.children && depth < kMaxMenuDepth) {
        json::Array below = list(entry.element, entry.children, depth + 1);
        if (!below.empty()) item.set("items", std::move(below));
      } else if (entry.children && !element_list(*entry.children).empty()) {
        truncated_ = true;
      }
      items.emplace_back(std::move(item));
    }
    return items;
  }

  bool truncated() const { return truncated_; }

 private:
  bool within_limits() {
    if (read_ >= kMaxMenuEntries || std::chrono::steady_clock::now() > deadline_ ||
        stop_requested(context_)) {
      truncated_ = true;
    }
    return !truncated_;
  }

  const AgentContext& context_;
  Accessibility& ax_;
  std::chrono::steady_clock::time_point deadline_;
  std::size_t read_ = 0;
  bool truncated_ = false;
};

std::string joined(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& title : path) text += (text.empty() ? "" : " > ") + title;
  return text;
}

AgentError disabled(const std::string& title) {
  return {ErrorCode::kFailed, title + " is disabled"};
}

// A press that opens a menu may not return before the menu is dismissed; the platform then
// gives up waiting, and the menu is open all the same.
bool accepted(AxError result) {
  return result == kAxSuccess || result == kAxCannotComplete;
}

}  // namespace

Outcome press_menu_path(const AgentContext& context, Accessibility& ax, const std::string& owner,
                        std::vector<MenuEntry> level, const std::vector<std::string>& path) {
  if (path.empty()) return AgentError{ErrorCode::kBadRequest, "path must name at least one title"};
  std::vector<std::string> pressed;
  ElementHandle opened;  // the menu bar item whose menu is open
  const auto close_menus = [&] {
    if (opened) ax.perform_action(opened, ax_action::kCancel);
  };
  for (std::size_t index = 0; index < path.size(); ++index) {
    // Between presses: a menu opened so far is closed again.
    if (stop_requested(context)) {
      close_menus();
      return stopped_after(std::to_string(index) + " of " + std::to_string(path.size()) +
                           " menu titles");
    }
    const std::string wanted = full_lowercase(path[index]);
    auto found = std::find_if(level.begin(), level.end(), [&](const MenuEntry& entry) {
      return full_lowercase(entry.title) == wanted;
    });
    if (found == level.end()) {
      close_menus();
      return AgentError{ErrorCode::kNotFound, "No menu item " + joined(path) + " in " + owner};
    }
    pressed.push_back(found->title);
    if (!found->enabled) {
      close_menus();
      return disabled(found->title);
    }
    const bool last = index + 1 == path.size();
    if (!last && found->children) {
      // Menu items answer a press with their menus closed: the path goes through the closed
      // menus' items, so nothing opens on screen and no opening press can block.
      std::vector<MenuEntry> closed = menu_entries(ax, found->element, found->children);
      if (!closed.empty()) {
        level = std::move(closed);
        continue;
      }
    }
    const AxError result = ax.perform_action(found->element, ax_action::kPress);
    // A menu that is not opened by a press still gives its items, which are pressed closed.
    const bool passed_closed = !last && result == kAxActionUnsupported && found->children;
    if (!accepted(result) && !passed_closed) {
      close_menus();
      return AgentError{ErrorCode::kFailed,
                        found->title + " did not accept a press (" + std::to_string(result) + ")"};
    }
    if (last) break;
    if (!opened && !passed_closed) opened = found->element;
    // The closed menu had no items: applications may fill a menu only as it opens, so it is
    // read once open.
    level = menu_entries(ax, found->element, std::nullopt);
  }
  json::Object result;
  result.set("pressed", json::Array(pressed.begin(), pressed.end()));
  return json::Value(std::move(result));
}

Outcome menu(AgentContext& context, const MenuCommand& command) {
  // No point and no process: the guard tests the frontmost application, whose menus these are.
  if (auto refusal = guard_action(context, std::nullopt, std::nullopt)) return std::move(*refusal);
  const std::optional<RunningApp> app = frontmost_app(context.platform.workspace);
  if (!app) return AgentError{ErrorCode::kNotFound, "No app is frontmost"};
  Accessibility& ax = context.platform.accessibility;
  const ProcessMessagingTimeout bounded(ax);
  const ElementHandle application = ax.create_application(app->pid);
  const ElementHandle bar = application ? menu_bar(ax, application) : ElementHandle();
  if (!bar) return AgentError{ErrorCode::kNotFound, app->name + " has no menu bar"};
  if (command.path) {
    return press_menu_path(context, ax, app->name, menu_entries(ax, bar, std::nullopt),
                           *command.path);
  }

  MenuWalk walk(context, ax);
  json::Object result;
  result.set("app", app_json(*app));
  result.set("menus", walk.list(bar, std::nullopt, 1));
  if (stop_requested(context)) return stopped_after("reading the menus");
  result.set("truncated", walk.truncated());
  return json::Value(std::move(result));
}

}  // namespace ombrix::desktop
