#pragma once

// The window-server port over CoreGraphics, through the Apple layer: each
// method is one call (the display mode's pixel width is the copy, the read and
// the release together), with its values converted by cf_value.h and every
// reference it receives released. Event and event-source handles hold the
// CGEventRef and CGEventSourceRef themselves.

#include "macos/window_server.h"

namespace ombrix::mac {

class NativeWindowServer final : public macos::WindowServer {
 public:
  macos::EventSourceHandle create_event_source(std::int32_t state) override;
  macos::EventHandle create_mouse_event(const macos::EventSourceHandle& source, std::uint32_t type,
                                        macos::Point location, std::uint32_t button) override;
  macos::EventHandle create_scroll_wheel_event(const macos::EventSourceHandle& source,
                                               std::uint32_t unit, std::uint32_t wheel_count,
                                               std::int32_t wheel1, std::int32_t wheel2,
                                               std::int32_t wheel3) override;
  macos::EventHandle create_keyboard_event(const macos::EventSourceHandle& source,
                                           std::uint16_t key_code, bool key_down) override;
  void set_integer_field(const macos::EventHandle& event, std::uint32_t field,
                         std::int64_t value) override;
  void set_flags(const macos::EventHandle& event, std::uint64_t flags) override;
  void set_location(const macos::EventHandle& event, macos::Point location) override;
  void set_unicode_string(const macos::EventHandle& event, std::u16string_view units) override;
  void post(std::uint32_t tap, const macos::EventHandle& event) override;
  void post_to_pid(macos::Pid pid, const macos::EventHandle& event) override;
  std::optional<std::vector<macos::DisplayId>> active_display_list(std::uint32_t capacity) override;
  macos::DisplayId main_display_id() override;
  macos::Rect display_bounds(macos::DisplayId display) override;
  std::optional<std::uint64_t> display_mode_pixel_width(macos::DisplayId display) override;
  std::optional<macos::PlatformValue> copy_window_info(std::uint32_t options,
                                                       macos::WindowId relative_to) override;
  std::optional<macos::Rect> rect_from_dictionary(const macos::PlatformValue& dictionary) override;
  std::optional<macos::PlatformValue> copy_session_dictionary() override;
  bool preflight_screen_capture_access() override;
};

}  // namespace ombrix::mac
