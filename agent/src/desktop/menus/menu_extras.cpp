#include "desktop/menus/menu_extras.h"

#include <array>
#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "desktop/apps/full_lowercase.h"
#include "desktop/apps/running_app.h"
#include "desktop/attributes/attributes.h"
#include "desktop/ax/element_collection.h"
#include "desktop/ax/process_messaging_timeout.h"
#include "desktop/input/stop_points.h"
#include "desktop/menus/menu_command.h"
#include "desktop/safeguards/guard.h"
#include "desktop/safeguards/password_managers.h"
#include "ports/ax_names.h"

namespace ombrix::desktop {
namespace {

enum ExtraAttribute : std::size_t {
  kTitle,
  kDescription,
  kEnabled,
  kPosition,
  kSize,
  kChildren,
  kExtraAttributeCount,
};

const std::array<std::string, kExtraAttributeCount>& extra_attributes() {
  static const std::array<std::string, kExtraAttributeCount> names = {
      ax_attribute::kTitle,    ax_attribute::kDescription, ax_attribute::kEnabled,
      ax_attribute::kPosition, ax_attribute::kSize,        ax_attribute::kChildren,
  };
  return names;
}

struct Extra {
  RunningApp app;
  ElementHandle element;
  std::optional<std::string> title;
  std::optional<std::string> description;
  bool enabled = true;
  std::optional<Rect> frame;
  std::optional<PlatformValue> children;
};

std::optional<PlatformValue> take(std::vector<AttributeRead>& reads, ExtraAttribute attribute) {
  if (attribute >= reads.size() || reads[attribute].error != kAxSuccess) return std::nullopt;
  return std::move(reads[attribute].value);
}

// An empty text names nothing: status items often carry only a description, or neither.
std::optional<std::string> named(std::optional<std::string> text) {
  return text && !text->empty() ? std::move(text) : std::nullopt;
}

Extra read_extra(Accessibility& ax, const RunningApp& app, const ElementHandle& element) {
  std::vector<AttributeRead> reads =
      ax.copy_multiple_attribute_values(element, std::span(extra_attributes()));
  Extra extra;
  extra.app = app;
  extra.element = element;
  extra.title = named(text_from_value(take(reads, kTitle)));
  extra.description = named(text_from_value(take(reads, kDescription)));
  extra.enabled = bool_from_value(take(reads, kEnabled)).value_or(true);
  extra.frame = frame_from_values(take(reads, kPosition), take(reads, kSize));
  extra.children = take(reads, kChildren);
  return extra;
}

struct ExtrasRead {
  std::vector<Extra> extras;
  bool truncated = false;
  // Every application asked answered that it has no such attribute at all.
  bool none_on_this_desktop = false;
};

// The extras of every running application but the password managers, in the workspace's order.
ExtrasRead read_extras(AgentContext& context, Accessibility& ax) {
  ExtrasRead read;
  const auto deadline = walk_deadline(std::chrono::steady_clock::now());
  std::size_t asked = 0;
  std::size_t not_implemented = 0;
  Workspace& workspace = context.platform.workspace;
  for (const ApplicationHandle& handle : workspace.running_applications()) {
    if (read.extras.size() >= kMaxMenuEntries || std::chrono::steady_clock::now() > deadline ||
        stop_requested(context)) {
      read.truncated = true;
      break;
    }
    const RunningApp app = running_app_from(workspace, handle);
    if (withholds_elements_of(context, app.pid)) continue;
    const ElementHandle application = ax.create_application(app.pid);
    if (!application) continue;
    ++asked;
    AttributeRead bar = ax.copy_attribute_value(application, ax_attribute::kExtrasMenuBar);
    if (bar.error == kAxNotImplemented) ++not_implemented;
    const ElementHandle* element =
        bar.error == kAxSuccess && bar.value ? bar.value->element() : nullptr;
    if (!element) continue;
    const std::optional<PlatformValue> items =
        copy_attribute(ax, *element, ax_attribute::kChildren);
    if (!items) continue;
    for (const ElementHandle* item : element_list(*items)) {
      if (read.extras.size() >= kMaxMenuEntries) {
        read.truncated = true;
        break;
      }
      read.extras.push_back(read_extra(ax, app, *item));
    }
  }
  read.none_on_this_desktop = asked > 0 && not_implemented == asked;
  return read;
}

json::Value extra_json(const Extra& extra) {
  json::Object item;
  item.set("app", app_json(extra.app));
  if (extra.title) item.set("title", *extra.title);
  if (extra.description) item.set("description", *extra.description);
  item.set("enabled", extra.enabled);
  if (extra.frame) item.set("frame", frame_json(*extra.frame));
  return json::Value(std::move(item));
}

// The name by which `wanted` (lowercase) picks the extra, if it does.
std::optional<std::string> picked_by(const Extra& extra, const std::string& wanted) {
  for (const std::optional<std::string>& name : {extra.title, extra.description}) {
    if (name && full_lowercase(*name) == wanted) return name;
  }
  return std::nullopt;
}

AgentError no_extras_here() {
  return {ErrorCode::kFailed, "This desktop has no menu-bar extras"};
}

Outcome press_extra(AgentContext& context, Accessibility& ax, ExtrasRead read,
                    const MenuExtrasCommand& command) {
  const std::vector<std::string>& path = *command.path;
  if (path.empty()) return AgentError{ErrorCode::kBadRequest, "path must name at least one title"};
  const std::string wanted = full_lowercase(path.front());
  std::vector<MenuEntry> matches;
  const Extra* owner = nullptr;
  for (const Extra& extra : read.extras) {
    if (command.bundle_id && extra.app.bundle_id != *command.bundle_id) continue;
    std::optional<std::string> name = picked_by(extra, wanted);
    if (!name) continue;
    MenuEntry& entry = matches.emplace_back();
    entry.element = extra.element;
    entry.title = std::move(*name);
    entry.enabled = extra.enabled;
    entry.children = extra.children;
    owner = &extra;
  }
  if (matches.empty()) {
    return AgentError{ErrorCode::kNotFound, "No menu-bar extra " + path.front() +
                                                (read.truncated ? " among those read" : "")};
  }
  if (matches.size() > 1) {
    return AgentError{ErrorCode::kBadRequest, std::to_string(matches.size()) +
                                                  " menu-bar extras are called " + path.front() +
                                                  ": give bundleId"};
  }
  // The press goes to the extra's application, which the guard tests besides the one in front.
  if (auto refusal = refuse_password_manager_process(context, owner->app.pid)) {
    return std::move(*refusal);
  }
  return press_menu_path(context, ax, owner->app.name, std::move(matches), path);
}

}  // namespace

Outcome menu_extras(AgentContext& context, const MenuExtrasCommand& command) {
  if (auto refusal = guard_action(context, std::nullopt, std::nullopt)) return std::move(*refusal);
  if (command.bundle_id && is_password_manager(context, *command.bundle_id)) {
    return password_manager_refusal(*command.bundle_id);
  }
  Accessibility& ax = context.platform.accessibility;
  const ProcessMessagingTimeout bounded(ax);
  ExtrasRead read = read_extras(context, ax);
  if (stop_requested(context)) return stopped_after("reading the menu-bar extras");
  if (read.none_on_this_desktop) return no_extras_here();
  if (command.path) return press_extra(context, ax, std::move(read), command);
  json::Array extras;
  for (const Extra& extra : read.extras) extras.push_back(extra_json(extra));
  json::Object result;
  result.set("extras", std::move(extras));
  result.set("truncated", read.truncated);
  return json::Value(std::move(result));
}

}  // namespace ombrix::desktop
