#pragma once

#include <chrono>
#include <span>
#include <variant>

#include "agent_context.h"
#include "desktop/capture/completion_slot.h"
#include "desktop/capture/element_marks.h"
#include "desktop/capture/screenshot_size.h"
#include "desktop/windows/display_info.h"
#include "desktop/windows/window_list.h"
#include "protocol/agent_error.h"

namespace ombrix::desktop {

// A picture of `display` at `size` (of `area` only, in global points within the display, when
// given), with the pointer and without any window of a password manager, or the capture's
// error: their applications are left out of the capture, and what the capture could not leave
// out of `password_manager_areas` is painted over. Each of the two platform calls is waited for
// at most `limit`.
Result<ImageHandle> capture_image(const AgentContext& context, const DisplayInfo& display,
                                  PixelSize size,
                                  std::span<const PasswordManagerArea> password_manager_areas,
                                  std::chrono::steady_clock::duration limit = kCompletionLimit,
                                  const std::optional<Rect>& area = std::nullopt);
// The screenshot object of `image`: {"b64","height","mimeType","width"}, JPEG at `quality`
// (passed on unchanged).
Outcome encode_screenshot(ScreenCapture& capture, const ImageHandle& image, double quality);

// `image` with `marks` drawn onto its pixels, nothing inside `keep_clear`; the numbers of the
// marks whose label could not be drawn are added to `unmarked`. Passing the only reference to
// `image` lets the capture draw on the picture itself instead of a copy.
Result<ImageHandle> mark_picture(ScreenCapture& capture, ImageHandle image,
                                 std::span<const ElementMark> marks,
                                 std::span<const PixelRect> keep_clear,
                                 std::vector<std::uint64_t>& unmarked);

}  // namespace ombrix::desktop
