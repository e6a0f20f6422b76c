#pragma once

// The window server as the agent uses it: the event source, creating, filling
// and posting synthetic events, the display list, the on-screen window list as
// raw platform dictionaries, the session dictionary and the screen-recording
// preflight. One method per platform call; events are owned handles released
// by whoever holds them; failures come back as empty handles or nothing, and the
// callers decide what they mean.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/handle.h"
#include "ports/platform_types.h"
#include "ports/platform_value.h"

namespace ombrix::desktop {

// Event source state: the HID system state.
inline constexpr std::int32_t kEventSourceStateHidSystem = 1;
// Event tap: the HID tap.
inline constexpr std::uint32_t kHidEventTap = 0;
// Scroll unit: lines.
inline constexpr std::uint32_t kScrollUnitLine = 1;
// Event types the agent posts.
inline constexpr std::uint32_t kLeftMouseDown = 1;
inline constexpr std::uint32_t kLeftMouseUp = 2;
inline constexpr std::uint32_t kRightMouseDown = 3;
inline constexpr std::uint32_t kRightMouseUp = 4;
inline constexpr std::uint32_t kMouseMoved = 5;
inline constexpr std::uint32_t kLeftMouseDragged = 6;
inline constexpr std::uint32_t kKeyDown = 10;
inline constexpr std::uint32_t kKeyUp = 11;
inline constexpr std::uint32_t kScrollWheel = 22;
// The middle button (button number 2) is an "other" button.
inline constexpr std::uint32_t kOtherMouseDown = 25;
inline constexpr std::uint32_t kOtherMouseUp = 26;
// Event type: any input from keyboard, mouse or tablet.
inline constexpr std::uint32_t kAnyInputEventType = 0xFFFFFFFF;
// Integer event fields the agent sets: the click count, and for a background
// target the window under the pointer and the one that can handle the event.
inline constexpr std::uint32_t kClickStateField = 1;
inline constexpr std::uint32_t kWindowUnderPointerField = 91;
inline constexpr std::uint32_t kWindowUnderPointerThatCanHandleField = 92;
// Window list options: on screen only (1) and no desktop elements (16).
inline constexpr std::uint32_t kWindowListOnScreenOnly = 1;
inline constexpr std::uint32_t kWindowListExcludeDesktop = 16;
inline constexpr std::uint32_t kWindowListOnScreenNoDesktop = 17;
inline constexpr WindowId kNullWindowId = 0;

// What of a posted event did not arrive, as far as the platform tells. Posting on a Mac reports
// nothing; a platform that types text key by key may run out of keys for the rest of a text,
// or find no way to a process.
struct Undelivered {
  // Nothing of the event arrived.
  bool whole_event = false;
  // The UTF-16 units at the end of the event's attached text (set_unicode_string) that did not
  // arrive; all of them when the whole event did not.
  std::size_t text_units = 0;
};

// Which keyboard layout to read: the current one, or the ASCII-capable one macOS
// uses for shortcuts when the current one types no Latin letters.
enum class KeyLayoutSource { kCurrent, kAsciiCapable };
// What each virtual key code (the index, 0 to 127) types, in UTF-16; empty where
// it types nothing (dead keys included).
using KeyLayout = std::vector<std::u16string>;

class WindowServer {
 public:
  virtual ~WindowServer() = default;

  // CGEventSourceCreate; empty when the platform gives none.
  virtual EventSourceHandle create_event_source(std::int32_t state) = 0;
  // CGEventCreateMouseEvent with a window-server event type and button number.
  virtual EventHandle create_mouse_event(const EventSourceHandle& source, std::uint32_t type,
                                         Point location, std::uint32_t button) = 0;
  // CGEventCreateScrollWheelEvent2.
  virtual EventHandle create_scroll_wheel_event(const EventSourceHandle& source, std::uint32_t unit,
                                                std::uint32_t wheel_count, std::int32_t wheel1,
                                                std::int32_t wheel2, std::int32_t wheel3) = 0;
  // CGEventCreateKeyboardEvent.
  virtual EventHandle create_keyboard_event(const EventSourceHandle& source, std::uint16_t key_code,
                                            bool key_down) = 0;
  // CGEventSetIntegerValueField.
  virtual void set_integer_field(const EventHandle& event, std::uint32_t field,
                                 std::int64_t value) = 0;
  // CGEventSetFlags.
  virtual void set_flags(const EventHandle& event, std::uint64_t flags) = 0;
  // CGEventSetLocation.
  virtual void set_location(const EventHandle& event, Point location) = 0;
  // CGEventKeyboardSetUnicodeString with UTF-16 code units (the agent sends at most 16).
  virtual void set_unicode_string(const EventHandle& event, std::u16string_view units) = 0;
  // TISCopyCurrentKeyboardLayoutInputSource or TISCopyCurrentASCIICapableKeyboardLayoutInputSource,
  // its kTISPropertyUnicodeKeyLayoutData, and UCKeyTranslate of every key code without
  // modifiers, or with the command key alone when `command` (a layout may switch keys
  // while it is held); nothing when the layout has no Unicode layout data.
  virtual std::optional<KeyLayout> copy_key_layout(KeyLayoutSource source, bool command) = 0;
  // CGEventPost; on a Mac nothing counts as undelivered.
  virtual Undelivered post(std::uint32_t tap, const EventHandle& event) = 0;
  // CGEventPostToPid; on a Mac nothing counts as undelivered.
  virtual Undelivered post_to_pid(Pid pid, const EventHandle& event) = 0;

  // CGGetActiveDisplayList with room for `capacity` identifiers; nothing on error.
  virtual std::optional<std::vector<DisplayId>> active_display_list(std::uint32_t capacity) = 0;
  // CGMainDisplayID.
  virtual DisplayId main_display_id() = 0;
  // CGDisplayBounds, in points.
  virtual Rect display_bounds(DisplayId display) = 0;
  // CGDisplayCopyDisplayMode + CGDisplayModeGetPixelWidth + CGDisplayModeRelease;
  // nothing when there is no current mode.
  virtual std::optional<std::uint64_t> display_mode_pixel_width(DisplayId display) = 0;

  // CGWindowListCopyWindowInfo: normally an array of window dictionaries, front
  // to back; nothing when the platform gives no list.
  virtual std::optional<PlatformValue> copy_window_info(std::uint32_t options,
                                                        WindowId relative_to) = 0;
  // CGRectMakeWithDictionaryRepresentation; nothing when the value is not a
  // rectangle dictionary.
  virtual std::optional<Rect> rect_from_dictionary(const PlatformValue& dictionary) = 0;

  // CGSessionCopyCurrentDictionary; nothing when there is no session.
  virtual std::optional<PlatformValue> copy_session_dictionary() = 0;
  // CGPreflightScreenCaptureAccess; never prompts.
  virtual bool preflight_screen_capture_access() = 0;
  // IsSecureEventInputEnabled: whether some process holds Secure Event Input, which keeps
  // synthesized keystrokes from arriving.
  virtual bool is_secure_event_input_enabled() = 0;
  // CGEventSourceSecondsSinceLastEventType: the seconds since the last event of `type` in
  // event source state `state`; nothing where the platform cannot tell.
  virtual std::optional<double> seconds_since_last_event(std::int32_t state,
                                                         std::uint32_t type) = 0;
  // Whether seconds_since_last_event counts the events this process posts too (a Mac's HID
  // system does); a fact of the platform, no call.
  virtual bool idle_time_counts_own_events() = 0;
};

}  // namespace ombrix::desktop
