#include "desktop/state/find_command.h"

#include <vector>

#include "desktop/apps/running_app.h"
#include "desktop/ax/element_query.h"
#include "desktop/ax/element_references.h"
#include "desktop/safeguards/guard.h"
#include "desktop/state/frontmost_walk.h"
#include "desktop/windows/display_list.h"

namespace ombrix::desktop {

Outcome run_find(AgentContext& context, const FindCommand& request) {
  Result<PreparedQuery> query = prepare_query(request.query);
  if (!query.ok()) return std::move(query).error();
  if (auto refusal = guard_action(context, std::nullopt, std::nullopt)) return std::move(*refusal);
  const std::optional<RunningApp> frontmost = frontmost_app(context.platform.workspace);
  if (!frontmost) return AgentError{ErrorCode::kNotFound, "No app is frontmost"};

  std::vector<ElementHandle> references;
  auto walk = walk_frontmost(
      context.platform.accessibility, frontmost->pid, context.tree_requests,
      displays_extent(context.platform.window_server), request.max_elements,
      [&](Pid owner) { return withholds_elements_of(context, owner); }, references,
      context.call_control, [] { return std::chrono::steady_clock::now(); }, &query.value());

  json::Object result;
  if (walk) {
    result.set("elements", elements_json(std::move(walk->collection.elements)));
    if (walk->collection.truncated) result.set("elementsTruncated", true);
    if (walk->window) result.set("window", std::move(*walk->window));
  } else {
    result.set("elements", json::Array());
  }
  result.set("snapshot", replace_snapshot(context, frontmost->pid));
  // The snapshot lists only the matches, so `wait` takes its baseline from its first poll.
  context.snapshot.elements = std::move(references);
  context.snapshot.digest.reset();
  return json::Value(std::move(result));
}

}  // namespace ombrix::desktop
