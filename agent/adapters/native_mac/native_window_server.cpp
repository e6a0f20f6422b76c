#include "adapters/native_mac/native_window_server.h"

#include "adapters/native_mac/cf_value.h"
#include "adapters/native_mac/main_thread.h"
#include "ombrix/apple/core_graphics.h"
#include "ombrix/apple/keyboard_layout.h"

namespace ombrix::mac {
namespace {

static_assert(desktop::kEventSourceStateHidSystem == kCGEventSourceStateHIDSystemState);
static_assert(desktop::kHidEventTap == kCGHIDEventTap);
static_assert(desktop::kScrollUnitLine == kCGScrollEventUnitLine);
static_assert(desktop::kWindowListOnScreenNoDesktop ==
              (kCGWindowListOptionOnScreenOnly | kCGWindowListExcludeDesktopElements));

const desktop::RefCounting kCfCounting{retain_cf, release_cf};

CGEventRef event_ref(const desktop::EventHandle& event) {
  return static_cast<CGEventRef>(const_cast<void*>(event.get()));
}

CGEventSourceRef source_ref(const desktop::EventSourceHandle& source) {
  return static_cast<CGEventSourceRef>(const_cast<void*>(source.get()));
}

desktop::EventHandle adopt_event(CGEventRef event) {
  return desktop::EventHandle::adopt(event, kCfCounting);
}

CGPoint cg_point(desktop::Point point) {
  return CGPoint{point.x, point.y};
}

desktop::Rect rect_of(const CGRect& rect) {
  return desktop::Rect{rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// A copied collection as a platform value, released here.
std::optional<desktop::PlatformValue> adopt_value(CFTypeRef copied) {
  const CfRef<CFTypeRef> owned = CfRef<CFTypeRef>::adopt(copied);
  if (!owned) return std::nullopt;
  return value_from_cf(owned.get(), adapter_conversion());
}

}  // namespace

desktop::EventSourceHandle NativeWindowServer::create_event_source(std::int32_t state) {
  return desktop::EventSourceHandle::adopt(
      CGEventSourceCreate(static_cast<CGEventSourceStateID>(state)), kCfCounting);
}

desktop::EventHandle NativeWindowServer::create_mouse_event(
    const desktop::EventSourceHandle& source, std::uint32_t type, desktop::Point location,
    std::uint32_t button) {
  return adopt_event(CGEventCreateMouseEvent(source_ref(source), static_cast<CGEventType>(type),
                                             cg_point(location),
                                             static_cast<CGMouseButton>(button)));
}

desktop::EventHandle NativeWindowServer::create_scroll_wheel_event(
    const desktop::EventSourceHandle& source, std::uint32_t unit, std::uint32_t wheel_count,
    std::int32_t wheel1, std::int32_t wheel2, std::int32_t wheel3) {
  return adopt_event(CGEventCreateScrollWheelEvent2(source_ref(source),
                                                    static_cast<CGScrollEventUnit>(unit),
                                                    wheel_count, wheel1, wheel2, wheel3));
}

desktop::EventHandle NativeWindowServer::create_keyboard_event(
    const desktop::EventSourceHandle& source, std::uint16_t key_code, bool key_down) {
  return adopt_event(CGEventCreateKeyboardEvent(source_ref(source), key_code, key_down));
}

void NativeWindowServer::set_integer_field(const desktop::EventHandle& event, std::uint32_t field,
                                           std::int64_t value) {
  CGEventSetIntegerValueField(event_ref(event), static_cast<CGEventField>(field), value);
}

void NativeWindowServer::set_flags(const desktop::EventHandle& event, std::uint64_t flags) {
  CGEventSetFlags(event_ref(event), flags);
}

void NativeWindowServer::set_location(const desktop::EventHandle& event, desktop::Point location) {
  CGEventSetLocation(event_ref(event), cg_point(location));
}

void NativeWindowServer::set_unicode_string(const desktop::EventHandle& event,
                                            std::u16string_view units) {
  static_assert(sizeof(char16_t) == sizeof(UniChar));
  CGEventKeyboardSetUnicodeString(event_ref(event), units.size(),
                                  reinterpret_cast<const UniChar*>(units.data()));
}

std::optional<desktop::KeyLayout> NativeWindowServer::copy_key_layout(
    desktop::KeyLayoutSource source, bool command) {
  std::optional<desktop::KeyLayout> layout;
  auto read = [&] {
    const CfRef<TISInputSourceRef> input = CfRef<TISInputSourceRef>::adopt(
        source == desktop::KeyLayoutSource::kCurrent
            ? TISCopyCurrentKeyboardLayoutInputSource()
            : TISCopyCurrentASCIICapableKeyboardLayoutInputSource());
    if (!input) return;
    // Got, not copied: it lives as long as the input source.
    const auto data = static_cast<CFDataRef>(
        TISGetInputSourceProperty(input.get(), kTISPropertyUnicodeKeyLayoutData));
    if (!data) return;
    const auto* keys = reinterpret_cast<const UCKeyboardLayout*>(CFDataGetBytePtr(data));
    const UInt32 keyboard_type = LMGetKbdType();
    const UInt32 modifiers = command ? (cmdKey >> 8) & 0xFF : 0;
    layout.emplace(128);
    for (UInt16 code = 0; code < 128; ++code) {
      UInt32 dead_key_state = 0;
      UniChar typed[4];
      UniCharCount length = 0;
      const OSStatus status =
          UCKeyTranslate(keys, code, kUCKeyActionDown, modifiers, keyboard_type,
                         kUCKeyTranslateNoDeadKeysMask, &dead_key_state, 4, &length, typed);
      if (status == 0) (*layout)[code].assign(typed, typed + length);
    }
  };
  on_main_thread(read);
  return layout;
}

desktop::Undelivered NativeWindowServer::post(std::uint32_t tap,
                                              const desktop::EventHandle& event) {
  CGEventPost(static_cast<CGEventTapLocation>(tap), event_ref(event));
  return {};
}

desktop::Undelivered NativeWindowServer::post_to_pid(desktop::Pid pid,
                                                     const desktop::EventHandle& event) {
  CGEventPostToPid(pid, event_ref(event));
  return {};
}

std::optional<std::vector<desktop::DisplayId>> NativeWindowServer::active_display_list(
    std::uint32_t capacity) {
  std::vector<CGDirectDisplayID> displays(capacity);
  uint32_t count = 0;
  if (CGGetActiveDisplayList(capacity, displays.data(), &count) != kCGErrorSuccess) {
    return std::nullopt;
  }
  displays.resize(std::min(count, capacity));
  return std::vector<desktop::DisplayId>(displays.begin(), displays.end());
}

desktop::DisplayId NativeWindowServer::main_display_id() {
  return CGMainDisplayID();
}

desktop::Rect NativeWindowServer::display_bounds(desktop::DisplayId display) {
  return rect_of(CGDisplayBounds(display));
}

std::optional<std::uint64_t> NativeWindowServer::display_mode_pixel_width(
    desktop::DisplayId display) {
  CGDisplayModeRef mode = CGDisplayCopyDisplayMode(display);
  if (mode == nullptr) return std::nullopt;
  const std::uint64_t width = CGDisplayModeGetPixelWidth(mode);
  CGDisplayModeRelease(mode);
  return width;
}

std::optional<desktop::PlatformValue> NativeWindowServer::copy_window_info(
    std::uint32_t options, desktop::WindowId relative_to) {
  return adopt_value(CGWindowListCopyWindowInfo(options, relative_to));
}

std::optional<desktop::Rect> NativeWindowServer::rect_from_dictionary(
    const desktop::PlatformValue& dictionary) {
  if (!dictionary.dictionary()) return std::nullopt;
  const CfRef<CFTypeRef> platform_dictionary = cf_from_value(dictionary, adapter_conversion());
  CGRect rect{};
  if (!platform_dictionary || !CGRectMakeWithDictionaryRepresentation(
                                  static_cast<CFDictionaryRef>(platform_dictionary.get()), &rect)) {
    return std::nullopt;
  }
  return rect_of(rect);
}

std::optional<desktop::PlatformValue> NativeWindowServer::copy_session_dictionary() {
  return adopt_value(CGSessionCopyCurrentDictionary());
}

bool NativeWindowServer::preflight_screen_capture_access() {
  return CGPreflightScreenCaptureAccess();
}

bool NativeWindowServer::is_secure_event_input_enabled() {
  return IsSecureEventInputEnabled();
}

std::optional<double> NativeWindowServer::seconds_since_last_event(std::int32_t state,
                                                                   std::uint32_t type) {
  return CGEventSourceSecondsSinceLastEventType(static_cast<CGEventSourceStateID>(state),
                                                static_cast<CGEventType>(type));
}

// The HID system's idle time starts again with every event posted at the HID tap.
bool NativeWindowServer::idle_time_counts_own_events() {
  return true;
}

}  // namespace ombrix::mac
