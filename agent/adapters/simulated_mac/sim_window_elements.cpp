// What the simulated Mac's window elements do to their window-server windows, as a Mac's
// windows do when an assistive application moves, resizes, minimizes, raises or closes them.

#include <algorithm>

#include "adapters/simulated_mac/simulated_mac.h"
#include "ports/ax_names.h"

namespace ombrix::sim {
namespace {

double clamp_side(double side, std::optional<double> low, std::optional<double> high) {
  if (high) side = std::min(side, *high);
  if (low) side = std::max(side, *low);
  return side;
}

}  // namespace

desktop::PlatformValue SimulatedMac::window_takes(const SimElement& element,
                                                  std::string_view attribute,
                                                  const desktop::PlatformValue& value) {
  const std::optional<desktop::Size> size = value.size();
  if (attribute != desktop::ax_attribute::kSize || !size) return value;
  const auto side = [&](double desktop::Size::*member) {
    const auto limit = [&](const std::optional<desktop::Size>& bound) {
      return bound ? std::optional((*bound).*member) : std::nullopt;
    };
    return clamp_side((*size).*member, limit(element.min_size), limit(element.max_size));
  };
  return desktop::Size{side(&desktop::Size::width), side(&desktop::Size::height)};
}

void SimulatedMac::follow_window_element(const SimElement& element, std::string_view attribute) {
  if (attribute == desktop::ax_attribute::kMinimized) {
    const desktop::PlatformValue* minimized =
        element.attributes.find(desktop::ax_attribute::kMinimized);
    if (minimized && minimized->boolean()) {
      scene_.set_window_minimized(*element.window, *minimized->boolean());
    }
    return;
  }
  if (attribute != desktop::ax_attribute::kPosition && attribute != desktop::ax_attribute::kSize)
    return;
  const desktop::PlatformValue* position =
      element.attributes.find(desktop::ax_attribute::kPosition);
  const desktop::PlatformValue* size = element.attributes.find(desktop::ax_attribute::kSize);
  const std::optional<desktop::Point> origin = position ? position->point() : std::nullopt;
  const std::optional<desktop::Size> extent = size ? size->size() : std::nullopt;
  if (origin && extent) {
    scene_.set_window_bounds(*element.window,
                             {origin->x, origin->y, extent->width, extent->height});
  }
}

void SimulatedMac::window_action(SimElement& element, std::string_view action) {
  if (action == desktop::ax_action::kRaise && element.window) {
    scene_.raise_window(*element.window);
    return;
  }
  if (action != desktop::ax_action::kPress) return;
  // A press on a window's close button closes that window.
  for (SimElement& window : scene_.elements()) {
    if (!window.window || window.gone) continue;
    const desktop::PlatformValue* button =
        window.attributes.find(desktop::ax_attribute::kCloseButton);
    const desktop::ElementHandle* held = button ? button->element() : nullptr;
    if (!held || held->get() != &element.scene_object) continue;
    if (window.close_orders_out) {
      scene_.order_out_window(*window.window);
      return;
    }
    scene_.close_window(*window.window);
    window.gone = true;
    element.gone = true;
    return;
  }
}

}  // namespace ombrix::sim
