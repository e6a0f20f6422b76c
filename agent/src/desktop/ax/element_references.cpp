#include "desktop/ax/element_references.h"

#include "desktop/apps/running_app.h"
#include "desktop/attributes/attributes.h"
#include "desktop/capture/screenshot_pixels.h"

namespace ombrix::desktop {
namespace {

AgentError stale_snapshot() {
  return {ErrorCode::kStale, "Element numbers belong to an older screen state"};
}

AgentError no_such_element() {
  return {ErrorCode::kNotFound, "No element with that number in the latest screen state"};
}

// The listed reference that `target` names, or the error that refuses it.
Result<const ElementHandle*> listed_element(const Snapshot& snapshot, const ElementTarget& target) {
  // A negative snapshot number never matches.
  if (target.snapshot < 0 || static_cast<std::uint64_t>(target.snapshot) != snapshot.number) {
    return stale_snapshot();
  }
  if (target.element <= 0 ||
      static_cast<std::uint64_t>(target.element) > snapshot.elements.size()) {
    return no_such_element();
  }
  return &snapshot.elements[static_cast<std::size_t>(target.element - 1)];
}

// The application whose elements the snapshot lists has quit: its elements can no longer
// answer, and a new application may have taken its process identifier's place on screen.
std::optional<AgentError> refuse_if_quit(AgentContext& context) {
  if (running_app_for_pid(context.platform.workspace, context.snapshot.pid)) return std::nullopt;
  return AgentError{ErrorCode::kStale, "The app of that screen state has quit"};
}

}  // namespace

std::uint64_t replace_snapshot(AgentContext& context, Pid frontmost_pid) {
  Snapshot& snapshot = context.snapshot;
  snapshot.elements.clear();
  snapshot.number = next_snapshot_number(context);
  snapshot.pid = frontmost_pid;
  return snapshot.number;
}

std::uint64_t next_snapshot_number(const AgentContext& context) {
  return context.snapshot.number + 1;
}

Result<Point> resolve_point(AgentContext& context, const Target& target) {
  if (const auto* point = std::get_if<PointTarget>(&target)) return Point{point->x, point->y};
  if (const auto* pixel = std::get_if<PixelTarget>(&target)) {
    return point_at_pixel(context.snapshot, pixel->screenshot, pixel->x, pixel->y);
  }
  auto listed = listed_element(context.snapshot, std::get<ElementTarget>(target));
  if (!listed.ok()) return std::move(listed).error();
  if (auto quit = refuse_if_quit(context)) return std::move(*quit);
  const std::optional<Rect> frame = read_frame(context.platform.accessibility, *listed.value());
  if (!frame) return AgentError{ErrorCode::kNotFound, "That element has no position"};
  return Point{frame->x + frame->width * 0.5, frame->y + frame->height * 0.5};
}

Result<const ElementHandle*> resolve_element(AgentContext& context, std::int64_t element,
                                             std::int64_t snapshot) {
  auto listed = listed_element(context.snapshot, ElementTarget{element, snapshot});
  if (!listed.ok()) return listed;
  if (auto quit = refuse_if_quit(context)) return std::move(*quit);
  return listed;
}

}  // namespace ombrix::desktop
