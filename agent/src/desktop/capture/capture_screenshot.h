#pragma once

#include <chrono>
#include <span>
#include <variant>

#include "agent_context.h"
#include "desktop/capture/completion_slot.h"
#include "desktop/capture/element_marks.h"
#include "desktop/capture/screenshot_size.h"
#include "desktop/windows/display_info.h"
#include "protocol/agent_error.h"

namespace ombrix::desktop {

// A picture of `display` at `size`, with the pointer and without any window of
// a password manager, as {"b64","height","mimeType","width"} (JPEG at
// `quality`, passed on unchanged), or the capture's error. Each of the two
// platform calls is waited for at most `limit`.
Outcome capture_screenshot(const AgentContext& context, const DisplayInfo& display, PixelSize size,
                           double quality,
                           std::chrono::steady_clock::duration limit = kCompletionLimit);

// The two halves of capture_screenshot: the picture (of `area` only, in global points within
// the display, when given), and its screenshot object.
Result<ImageHandle> capture_image(const AgentContext& context, const DisplayInfo& display,
                                  PixelSize size,
                                  std::chrono::steady_clock::duration limit = kCompletionLimit,
                                  const std::optional<Rect>& area = std::nullopt);
Outcome encode_screenshot(ScreenCapture& capture, const ImageHandle& image, double quality);

// The screenshot object of `image` with `marks` drawn onto its pixels, nothing
// inside `keep_clear`. Passing the only reference to `image` lets the capture
// draw on the picture itself instead of a copy.
Outcome encode_marked_screenshot(ScreenCapture& capture, ImageHandle image, double quality,
                                 std::span<const ElementMark> marks,
                                 std::span<const PixelRect> keep_clear);

}  // namespace ombrix::desktop
