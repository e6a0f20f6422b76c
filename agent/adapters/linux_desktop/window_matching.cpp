#include "adapters/linux_desktop/window_matching.h"

#include <cmath>
#include <limits>

namespace ombrix::linux_desktop {
namespace {

// How far apart two rectangles lie: their corners' distances added up.
double distance(const desktop::Rect& a, const desktop::Rect& b) {
  return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.x + a.width - b.x - b.width) +
         std::abs(a.y + a.height - b.y - b.height);
}

}  // namespace

std::optional<Window> matching_client(std::span<const WindowCandidate> candidates,
                                      std::string_view title, const desktop::Rect& extents) {
  if (candidates.size() == 1) return candidates.front().client;
  bool any_titled = false;
  for (const WindowCandidate& candidate : candidates) any_titled |= candidate.title == title;
  std::optional<Window> nearest;
  double best = std::numeric_limits<double>::infinity();
  for (const WindowCandidate& candidate : candidates) {
    if (any_titled && candidate.title != title) continue;
    const double apart = distance(candidate.frame, extents);
    if (apart < best) {
      best = apart;
      nearest = candidate.client;
    }
  }
  return nearest;
}

}  // namespace ombrix::linux_desktop
