#pragma once

// Screen capture as the agent uses it: the shareable content (displays and
// applications), a content filter for one display leaving out some
// applications, a screenshot at a configured size, and JPEG encoding into
// memory, with a way through the agent's own hands in between (drawing on the
// image's pixels). The two asynchronous calls deliver through a completion
// handler that the platform may run on any thread, before or after the call
// returns, or never; the adapter keeps its copy of the handler for as long as it
// may still run it. Every object is an owned handle; a handler receives its own
// reference to what it is given.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ports/handle.h"
#include "ports/pixel_view.h"
#include "ports/platform_types.h"
#include "ports/platform_value.h"

namespace ombrix::desktop {

using ShareableContentHandle = Handle<struct ShareableContentTag>;
using CaptureDisplayHandle = Handle<struct CaptureDisplayTag>;
using CaptureApplicationHandle = Handle<struct CaptureApplicationTag>;
using ContentFilterHandle = Handle<struct ContentFilterTag>;
using ImageHandle = Handle<struct ImageTag>;

// SCDisplay with its displayID.
struct ShareableDisplay {
  DisplayId display_id = 0;
  CaptureDisplayHandle display;
};

// SCRunningApplication with its bundleIdentifier (nothing when nil).
struct ShareableApplication {
  std::optional<std::string> bundle_identifier;
  CaptureApplicationHandle application;
};

// An NSError as the agent reads it: its code and localizedDescription.
struct CaptureError {
  std::int64_t code = 0;
  std::string description;
  bool operator==(const CaptureError&) const = default;
};

// SCStreamErrorUserDeclined: the user has not allowed this process to record
// the screen (or took the permission back after it was checked).
inline constexpr std::int64_t kCaptureErrorUserDeclined = -3801;

// The handler's arguments: the object (empty when nil) and the error (nothing
// when there is no error object).
using ContentCompletion =
    std::function<void(ShareableContentHandle content, std::optional<CaptureError> error)>;
using ImageCompletion = std::function<void(ImageHandle image, std::optional<CaptureError> error)>;

// SCStreamConfiguration as the agent fills it.
struct StreamConfiguration {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  bool shows_cursor = false;
  // sourceRect: only this part of the display, in points from the display's top-left corner;
  // nothing: the whole display.
  std::optional<Rect> source_rect;
  // colorSpaceName kCGColorSpaceSRGB; otherwise the image is in the display's colour space.
  bool srgb = false;
};

// Where JPEG encoding can fail: the data buffer, the image destination, or
// finalizing.
enum class JpegFailure { kNoBuffer, kNoDestination, kFinalizeFailed };
using JpegResult = std::variant<std::vector<std::uint8_t>, JpegFailure>;

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;

  // SCShareableContent
  // getShareableContentExcludingDesktopWindows:onScreenWindowsOnly:completionHandler:.
  virtual void get_shareable_content(bool exclude_desktop_windows, bool on_screen_windows_only,
                                     ContentCompletion completion) = 0;
  // The content's displays and applications, in the platform's order.
  virtual std::vector<ShareableDisplay> displays(const ShareableContentHandle& content) = 0;
  virtual std::vector<ShareableApplication> applications(const ShareableContentHandle& content) = 0;
  // SCContentFilter initWithDisplay:excludingApplications:exceptingWindows: with
  // no excepted windows.
  virtual ContentFilterHandle create_filter(
      const CaptureDisplayHandle& display,
      std::span<const CaptureApplicationHandle> excluded_applications) = 0;
  // SCScreenshotManager captureImageWithFilter:configuration:completionHandler:.
  virtual void capture_image(const ContentFilterHandle& filter,
                             const StreamConfiguration& configuration,
                             ImageCompletion completion) = 0;
  // CGImageGetWidth, CGImageGetHeight.
  virtual std::uint64_t image_width(const ImageHandle& image) = 0;
  virtual std::uint64_t image_height(const ImageHandle& image) = 0;
  // A growable data buffer, a "public.jpeg" image destination for one image,
  // the image added with the lossy compression quality, finalized; the
  // buffer's bytes on success.
  virtual JpegResult encode_jpeg(const ImageHandle& image, double quality) = 0;
  // An image of `image`'s pixels after `draw` changed them in place, for
  // encode_jpeg: on a Mac an sRGB bitmap context over memory of the agent's, the
  // image drawn into it, `draw` run on that memory, the context's image; an
  // adapter whose images are its own pixels draws on them where `image` is the
  // only reference (nothing else can see the change), else on a copy. Empty
  // when the platform makes no context or image.
  virtual ImageHandle draw_on_pixels(ImageHandle image,
                                     const std::function<void(PixelView)>& draw) = 0;
};

}  // namespace ombrix::desktop
