#include "desktop/state/frontmost_walk.h"

#include <functional>
#include <memory>
#include <unordered_map>

#include "desktop/attributes/attributes.h"
#include "desktop/ax/process_messaging_timeout.h"
#include "json/writer.h"
#include "ports/ax_names.h"

namespace ombrix::desktop {

std::optional<FrontmostWalk> walk_frontmost(Accessibility& ax, Pid pid, TreeRequests& requests,
                                            const Rect& visible, std::uint64_t max_elements,
                                            const std::function<bool(Pid)>& withheld_owner,
                                            std::vector<ElementHandle>& references,
                                            const CallControl* control, const MonotonicClock& clock,
                                            const PreparedQuery* query) {
  const ProcessMessagingTimeout bounded(ax);
  WalkOptions options;
  options.clock = clock;
  options.control = control;
  // The budget covers preparing the application too: against one that never answers, its
  // three calls already take three timeouts.
  options.deadline = walk_deadline(options.clock());
  const auto app = prepare_app_for_collection(ax, pid);
  if (!app) return std::nullopt;
  const auto now = options.clock();
  const auto asked = ask_for_tree(ax, app->application, pid, requests, now, control);
  options.visible = visible;
  options.max_elements = max_elements;
  options.query = query;
  // The application itself was checked by the caller; only elements of other processes ask.
  options.withheld_owner = [&](Pid owner) { return owner != pid && withheld_owner(owner); };
  FrontmostWalk walk;
  collect_elements(ax, app->root, options, references, walk.collection);
  walk.web_area_building = walk.collection.empty_web_area && now - asked < kTreeBuildTime;
  if (app->root_is_window) walk.window = read_text_attribute(ax, app->root, ax_attribute::kTitle);
  return walk;
}

std::function<bool(Pid)> asked_once_per_process(std::function<bool(Pid)> withholds) {
  auto answers = std::make_shared<std::unordered_map<Pid, bool>>();
  return [answers, withholds = std::move(withholds)](Pid owner) {
    const auto [entry, added] = answers->try_emplace(owner, false);
    if (added) entry->second = withholds(owner);
    return entry->second;
  };
}

std::uint64_t screen_digest(Pid pid, const std::optional<FrontmostWalk>& walk) {
  std::string text = std::to_string(pid);
  if (walk) {
    text += walk->window ? "\n+" + *walk->window : "\n-";
    text += walk->collection.truncated ? "\n+" : "\n-";
    text += walk->web_area_building ? "\n+" : "\n-";
    text += json::to_compact_string(json::Value(walk->collection.elements));
  }
  return std::hash<std::string>{}(text);
}

}  // namespace ombrix::desktop
