#include "macos/safeguards/app_at_point.h"

namespace ombrix::macos {

std::optional<Pid> app_at_point(Accessibility& accessibility, Point point) {
  const ElementHandle system_wide = accessibility.create_system_wide();
  if (!system_wide) return std::nullopt;
  const ElementAtPosition found = accessibility.copy_element_at_position(
      system_wide, static_cast<float>(point.x), static_cast<float>(point.y));
  if (found.error != kAxSuccess || !found.element) return std::nullopt;
  const ElementPid owner = accessibility.get_pid(found.element);
  if (owner.error != kAxSuccess) return std::nullopt;
  return owner.pid;
}

}  // namespace ombrix::macos
