// CoreGraphics answered by the simulated Mac: events wrap its event handles,
// display modes exist only for displays it gives a pixel width, and the window
// list and session dictionary come back as CoreFoundation objects, or NULL
// where it has none. Bitmap contexts hold RGBX rows only (the kind the
// adapters make); drawing an image fills the whole context with its pixels.

#include "adapters/native_mac/cf_text.h"
#include "adapters/native_mac/standin/simulated_mac_binding.h"
#include "adapters/native_mac/standin/standin_objects.h"
#include "adapters/simulated_mac/capture/display_colour_space.h"

namespace ombrix::standin {
namespace {

using apple::standin::kBitmapContextTypeId;
using apple::standin::kColorSpaceTypeId;
using apple::standin::kDisplayModeTypeId;
using apple::standin::kEventSourceTypeId;
using apple::standin::kEventTypeId;

desktop::EventHandle handle_of(CGEventRef event) {
  return event ? event->event : desktop::EventHandle();
}

desktop::EventSourceHandle handle_of(CGEventSourceRef source) {
  return source ? source->source : desktop::EventSourceHandle();
}

CGEventRef wrap(desktop::EventHandle event) {
  if (!event) return nullptr;
  return make_object<__CGEvent>(kEventTypeId, std::move(event));
}

desktop::Point point_of(CGPoint point) {
  return desktop::Point{point.x, point.y};
}

CFTypeRef copied(const std::optional<desktop::PlatformValue>& value) {
  if (!value) return nullptr;
  return mac::cf_from_value(*value, standin_conversion()).release();
}

constexpr std::size_t kContextBytesPerPixel = 4;

}  // namespace
}  // namespace ombrix::standin

using namespace ombrix;
using namespace ombrix::standin;

extern "C" {

CGEventSourceRef CGEventSourceCreate(CGEventSourceStateID stateID) {
  desktop::EventSourceHandle source = bound_mac().create_event_source(stateID);
  if (!source) return nullptr;
  return make_object<__CGEventSource>(kEventSourceTypeId, std::move(source));
}

CGEventRef CGEventCreateMouseEvent(CGEventSourceRef source, CGEventType mouseType,
                                   CGPoint mouseCursorPosition, CGMouseButton mouseButton) {
  return wrap(bound_mac().create_mouse_event(handle_of(source), mouseType,
                                             point_of(mouseCursorPosition), mouseButton));
}

CGEventRef CGEventCreateScrollWheelEvent2(CGEventSourceRef source, CGScrollEventUnit units,
                                          uint32_t wheelCount, int32_t wheel1, int32_t wheel2,
                                          int32_t wheel3) {
  return wrap(bound_mac().create_scroll_wheel_event(handle_of(source), units, wheelCount, wheel1,
                                                    wheel2, wheel3));
}

CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode virtualKey, bool keyDown) {
  return wrap(bound_mac().create_keyboard_event(handle_of(source), virtualKey, keyDown));
}

void CGEventSetIntegerValueField(CGEventRef event, CGEventField field, int64_t value) {
  if (event) bound_mac().set_integer_field(handle_of(event), field, value);
}

void CGEventSetFlags(CGEventRef event, CGEventFlags flags) {
  if (event) bound_mac().set_flags(handle_of(event), flags);
}

void CGEventSetLocation(CGEventRef event, CGPoint location) {
  if (event) bound_mac().set_location(handle_of(event), point_of(location));
}

void CGEventKeyboardSetUnicodeString(CGEventRef event, UniCharCount stringLength,
                                     const UniChar* unicodeString) {
  if (!event) return;
  bound_mac().set_unicode_string(
      handle_of(event),
      std::u16string_view(reinterpret_cast<const char16_t*>(unicodeString), stringLength));
}

void CGEventPost(CGEventTapLocation tap, CGEventRef event) {
  if (event) bound_mac().post(tap, handle_of(event));
}

void CGEventPostToPid(pid_t pid, CGEventRef event) {
  if (event) bound_mac().post_to_pid(pid, handle_of(event));
}

CFTimeInterval CGEventSourceSecondsSinceLastEventType(CGEventSourceStateID stateID,
                                                      CGEventType eventType) {
  // A Mac always knows; a model that cannot tell stands for a machine idle since boot.
  return bound_mac().seconds_since_last_event(stateID, eventType).value_or(0.0);
}

CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays,
                               uint32_t* displayCount) {
  const std::optional<std::vector<desktop::DisplayId>> displays =
      bound_mac().active_display_list(maxDisplays);
  if (!displays) return static_cast<CGError>(1000);  // kCGErrorFailure
  const auto count = static_cast<uint32_t>(std::min<std::size_t>(displays->size(), maxDisplays));
  if (activeDisplays) std::copy_n(displays->begin(), count, activeDisplays);
  if (displayCount) *displayCount = count;
  return kCGErrorSuccess;
}

CGDirectDisplayID CGMainDisplayID(void) {
  return bound_mac().main_display_id();
}

CGRect CGDisplayBounds(CGDirectDisplayID display) {
  const desktop::Rect bounds = bound_mac().display_bounds(display);
  return CGRect{{bounds.x, bounds.y}, {bounds.width, bounds.height}};
}

CGDisplayModeRef CGDisplayCopyDisplayMode(CGDirectDisplayID display) {
  const std::optional<std::uint64_t> width = bound_mac().display_mode_pixel_width(display);
  if (!width) return nullptr;
  return make_object<CGDisplayMode>(kDisplayModeTypeId, *width);
}

size_t CGDisplayModeGetPixelWidth(CGDisplayModeRef mode) {
  return mode ? mode->pixel_width : 0;
}

void CGDisplayModeRelease(CGDisplayModeRef mode) {
  if (mode) CFRelease(mode);
}

CFArrayRef CGWindowListCopyWindowInfo(CGWindowListOption option, CGWindowID relativeToWindow) {
  // Whatever the simulated Mac lists, of whatever kind, goes out as the array would.
  return static_cast<CFArrayRef>(copied(bound_mac().copy_window_info(option, relativeToWindow)));
}

bool CGRectMakeWithDictionaryRepresentation(CFDictionaryRef dict, CGRect* rect) {
  if (dict == nullptr || rect == nullptr) return false;
  const std::optional<desktop::Rect> found =
      bound_mac().rect_from_dictionary(mac::value_from_cf(dict, standin_conversion()));
  if (!found) return false;
  *rect = CGRect{{found->x, found->y}, {found->width, found->height}};
  return true;
}

CFDictionaryRef CGSessionCopyCurrentDictionary(void) {
  return static_cast<CFDictionaryRef>(copied(bound_mac().copy_session_dictionary()));
}

bool CGPreflightScreenCaptureAccess(void) {
  return bound_mac().preflight_screen_capture_access();
}

size_t CGImageGetWidth(CGImageRef image) {
  return image ? bound_capture().image_width(image->image) : 0;
}

size_t CGImageGetHeight(CGImageRef image) {
  return image ? bound_capture().image_height(image->image) : 0;
}

const CFStringRef kCGColorSpaceSRGB = CFSTR("kCGColorSpaceSRGB");

CGColorSpaceRef CGColorSpaceCreateWithName(CFStringRef name) {
  if (name == nullptr || mac::utf8_from_cf_string(name) != "kCGColorSpaceSRGB") return nullptr;
  return make_object<CGColorSpace>(kColorSpaceTypeId);
}

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo) {
  if (data == nullptr || space == nullptr || bitsPerComponent != 8 ||
      bitmapInfo !=
          (static_cast<CGBitmapInfo>(kCGImageAlphaNoneSkipLast) | kCGBitmapByteOrder32Big) ||
      bytesPerRow < width * kContextBytesPerPixel) {
    return nullptr;
  }
  return make_object<CGContext>(kBitmapContextTypeId, static_cast<std::uint8_t*>(data), width,
                                height, bytesPerRow);
}

// The bitmap contexts are sRGB: an image in the display's colour space is converted.
void CGContextDrawImage(CGContextRef c, CGRect, CGImageRef image) {
  if (c == nullptr || image == nullptr) return;
  const desktop::RgbImage* pixels = bound_capture().pixels_of(image->image);
  if (pixels == nullptr || pixels->width != c->width || pixels->height != c->height) return;
  desktop::RgbImage converted;
  if (bound_capture().in_display_space(image->image)) {
    converted = *pixels;
    sim::display_space_to_srgb(converted);
    pixels = &converted;
  }
  for (std::size_t y = 0; y < c->height; ++y) {
    const std::uint8_t* from = pixels->pixels.data() + y * c->width * 3;
    std::uint8_t* to = c->data + y * c->bytes_per_row;
    for (std::size_t x = 0; x < c->width; ++x, from += 3, to += kContextBytesPerPixel) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
}

CGImageRef CGBitmapContextCreateImage(CGContextRef context) {
  if (context == nullptr) return nullptr;
  desktop::RgbImage pixels(context->width, context->height);
  for (std::size_t y = 0; y < context->height; ++y) {
    const std::uint8_t* from = context->data + y * context->bytes_per_row;
    std::uint8_t* to = pixels.pixels.data() + y * context->width * 3;
    for (std::size_t x = 0; x < context->width; ++x, from += kContextBytesPerPixel, to += 3) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
  const desktop::ImageHandle image = bound_capture().create_image(std::move(pixels));
  return image ? image_from_handle(image) : nullptr;
}
}
