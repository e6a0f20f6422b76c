#pragma once

// The window server over X11: synthetic input through XTest, displays from
// RandR monitors (one point is one pixel), the window list in stacking order
// with the Mac's window-dictionary keys, and a session that is never locked
// (a headless X server has no lock screen the agent could see). Input for one
// process (post_to_pid) is sent with XSendEvent, every kind the hardware's
// stream gets, to the window it names when the process owns that window, else
// to the process's front window; toolkits that ignore synthetic events (GTK 3)
// drop it.

#include <memory>

#include "linux/linux_workspace.h"
#include "linux/x_connection.h"
#include "linux/x_input.h"
#include "macos/window_server.h"

namespace ombrix::linux_desktop {

class LinuxWindowServer final : public macos::WindowServer {
 public:
  LinuxWindowServer(XConnection& x, LinuxWorkspace& workspace);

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

 private:
  XConnection& x_;
  LinuxWorkspace& workspace_;
  XInput input_;
};

}  // namespace ombrix::linux_desktop
