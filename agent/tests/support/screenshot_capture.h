#pragma once

// Test support: a screenshot as state takes it, the capture and the encoding in one step.

#include <chrono>

#include "desktop/capture/capture_screenshot.h"
#include "desktop/windows/window_list.h"

namespace ombrix::test {

inline Outcome capture_screenshot(
    const AgentContext& context, const desktop::DisplayInfo& display, desktop::PixelSize size,
    double quality, std::chrono::steady_clock::duration limit = desktop::kCompletionLimit) {
  auto image = desktop::capture_image(
      context, display, size, desktop::read_window_list(context, {}).password_manager_areas, limit);
  if (!image.ok()) return std::move(image).error();
  return desktop::encode_screenshot(context.platform.screen_capture, image.value(), quality);
}

}  // namespace ombrix::test
