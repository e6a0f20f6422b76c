#include "desktop/safeguards/app_at_point.h"

#include <algorithm>
#include <limits>

namespace ombrix::desktop {
namespace {

// The lookup takes floats, and narrowing a double beyond their range is undefined: such points
// (a request's 1e300, an element centre that overflowed) are looked up at the range's edge.
// NaN narrows to NaN, which is defined.
float to_lookup_coordinate(double coordinate) {
  constexpr auto kMax = static_cast<double>(std::numeric_limits<float>::max());
  return static_cast<float>(std::clamp(coordinate, -kMax, kMax));
}

// The lookup asks the application under the point, and runs before every click, chunk of
// typed text and drag step: a hung application must not hold each for the platform's 6 s.
// The window server decides what the lookup cannot (point_owner.h).
constexpr float kLookupTimeoutSeconds = 0.25F;

}  // namespace

std::optional<Pid> app_at_point(Accessibility& accessibility, Point point) {
  const ElementHandle system_wide = accessibility.create_system_wide();
  if (!system_wide) return std::nullopt;
  // The system-wide element's timeout is the process's; 0 gives the platform's back.
  accessibility.set_messaging_timeout(system_wide, kLookupTimeoutSeconds);
  const ElementAtPosition found = accessibility.copy_element_at_position(
      system_wide, to_lookup_coordinate(point.x), to_lookup_coordinate(point.y));
  accessibility.set_messaging_timeout(system_wide, 0);
  if (found.error != kAxSuccess || !found.element) return std::nullopt;
  const ElementPid owner = accessibility.get_pid(found.element);
  if (owner.error != kAxSuccess) return std::nullopt;
  return owner.pid;
}

}  // namespace ombrix::desktop
