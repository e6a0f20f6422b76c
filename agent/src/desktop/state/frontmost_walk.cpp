#include "desktop/state/frontmost_walk.h"

#include <functional>

#include "desktop/attributes/attributes.h"
#include "desktop/ax/process_messaging_timeout.h"
#include "json/writer.h"

namespace ombrix::desktop {

std::optional<FrontmostWalk> walk_frontmost(Accessibility& ax, Pid pid, const Rect& visible,
                                            std::uint64_t max_elements,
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
  options.visible = visible;
  options.max_elements = max_elements;
  options.query = query;
  FrontmostWalk walk;
  collect_elements(ax, app->root, options, references, walk.collection);
  if (app->root_is_window) walk.window = read_text_attribute(ax, app->root, "AXTitle");
  return walk;
}

std::uint64_t screen_digest(Pid pid, const std::optional<FrontmostWalk>& walk) {
  std::string text = std::to_string(pid);
  if (walk) {
    text += walk->window ? "\n+" + *walk->window : "\n-";
    text += walk->collection.truncated ? "\n+" : "\n-";
    text += json::to_compact_string(json::Value(walk->collection.elements));
  }
  return std::hash<std::string>{}(text);
}

}  // namespace ombrix::desktop
