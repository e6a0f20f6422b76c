#pragma once

// The window-server port over CoreGraphics, through the Apple layer: each
// method is one call (the display mode's pixel width is the copy, the read and
// the release together), with its values converted by cf_value.h and every
// reference it receives released. Event and event-source handles hold the
// CGEventRef and CGEventSourceRef themselves. The keyboard layout is read on
// the main thread, as Text Input Sources require.

#include "ports/window_server.h"

namespace ombrix::mac {

class NativeWindowServer final : public desktop::WindowServer {
 public:
  desktop::EventSourceHandle create_event_source(std::int32_t state) override;
  desktop::EventHandle create_mouse_event(const desktop::EventSourceHandle& source,
                                          std::uint32_t type, desktop::Point location,
                                          std::uint32_t button) override;
  desktop::EventHandle create_scroll_wheel_event(const desktop::EventSourceHandle& source,
                                                 std::uint32_t unit, std::uint32_t wheel_count,
                                                 std::int32_t wheel1, std::int32_t wheel2,
                                                 std::int32_t wheel3) override;
  desktop::EventHandle create_keyboard_event(const desktop::EventSourceHandle& source,
                                             std::uint16_t key_code, bool key_down) override;
  void set_integer_field(const desktop::EventHandle& event, std::uint32_t field,
                         std::int64_t value) override;
  void set_flags(const desktop::EventHandle& event, std::uint64_t flags) override;
  void set_location(const desktop::EventHandle& event, desktop::Point location) override;
  void set_unicode_string(const desktop::EventHandle& event, std::u16string_view units) override;
  std::optional<desktop::KeyLayout> copy_key_layout(desktop::KeyLayoutSource source,
                                                    bool command) override;
  desktop::Undelivered post(std::uint32_t tap, const desktop::EventHandle& event) override;
  desktop::Undelivered post_to_pid(desktop::Pid pid, const desktop::EventHandle& event) override;
  std::optional<std::vector<desktop::DisplayId>> active_display_list(
      std::uint32_t capacity) override;
  desktop::DisplayId main_display_id() override;
  desktop::Rect display_bounds(desktop::DisplayId display) override;
  std::optional<std::uint64_t> display_mode_pixel_width(desktop::DisplayId display) override;
  std::optional<desktop::PlatformValue> copy_window_info(std::uint32_t options,
                                                         desktop::WindowId relative_to) override;
  std::optional<desktop::Rect> rect_from_dictionary(
      const desktop::PlatformValue& dictionary) override;
  std::optional<desktop::PlatformValue> copy_session_dictionary() override;
  bool preflight_screen_capture_access() override;
  bool is_secure_event_input_enabled() override;
  std::optional<double> seconds_since_last_event(std::int32_t state, std::uint32_t type) override;
  bool idle_time_counts_own_events() override;
};

}  // namespace ombrix::mac
