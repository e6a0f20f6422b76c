#include "desktop/capture/screenshot_pixels.h"

namespace ombrix::desktop {

Result<Point> point_at_pixel(const Snapshot& snapshot, std::int64_t screenshot, double x,
                             double y) {
  // A negative snapshot number never matches.
  if (screenshot < 0 || static_cast<std::uint64_t>(screenshot) != snapshot.number) {
    return AgentError{ErrorCode::kStale, "Screenshot pixels belong to an older screen state"};
  }
  const std::optional<ScreenshotSpace>& space = snapshot.screenshot;
  if (!space || space->width <= 0 || space->height <= 0) {
    return AgentError{ErrorCode::kNotFound, "That screen state has no screenshot"};
  }
  // Multiplied before divided, so that a pixel at a whole fraction of the picture lands exactly
  // on the point it shows.
  return Point{space->shown.x + x * space->shown.width / space->width,
               space->shown.y + y * space->shown.height / space->height};
}

}  // namespace ombrix::desktop
