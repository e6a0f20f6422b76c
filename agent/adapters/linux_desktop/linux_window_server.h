#pragma once

// The window server over X11: synthetic input through XTest, displays from
// RandR monitors (one point is one pixel), the window list in stacking order
// with the Mac's window-dictionary keys, and a session that is never locked
// (a headless X server has no lock screen the agent could see); the person's
// idle time is that of the input devices other than XTEST's. Input for one
// process (post_to_pid) is sent with XSendEvent, every kind the hardware's
// stream gets, to the window it names when the process owns that window, else
// to the process's front window; toolkits that ignore synthetic events (GTK 3)
// drop it.

#include <memory>
#include <optional>
#include <vector>

#include "adapters/linux_desktop/linux_workspace.h"
#include "adapters/linux_desktop/x_connection.h"
#include "adapters/linux_desktop/x_device_idle.h"
#include "adapters/linux_desktop/x_displays.h"
#include "adapters/linux_desktop/x_input.h"
#include "ports/window_server.h"

namespace ombrix::linux_desktop {

class LinuxWindowServer final : public desktop::WindowServer {
 public:
  LinuxWindowServer(XConnection& x, LinuxWorkspace& workspace);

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
  // Key codes are the Mac's US ones, translated to key symbols here: nothing to read.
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

 private:
  // The list active_display_list read last, which the questions about one of its displays
  // answer from: a display is known by the list it came from, and one RandR read serves them
  // all. Read afresh when asked before any list.
  const std::vector<XDisplayArea>& listed_displays();

  XConnection& x_;
  LinuxWorkspace& workspace_;
  XInput input_;
  XDeviceIdle device_idle_;
  std::optional<std::vector<XDisplayArea>> displays_;
};

}  // namespace ombrix::linux_desktop
