#include "adapters/linux_desktop/linux_window_server.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <map>
#include <string>

#include "adapters/linux_desktop/desktop_windows.h"
#include "adapters/linux_desktop/key_symbols.h"
#include "adapters/linux_desktop/ref_box.h"
#include "adapters/linux_desktop/window_requests.h"
#include "adapters/linux_desktop/x_displays.h"
#include "ports/window_info.h"

namespace ombrix::linux_desktop {
namespace {

using desktop::EventHandle;
using desktop::PlatformDictionary;
using desktop::PlatformValue;

using desktop::kKeyDown;
using desktop::kKeyUp;
using desktop::kLeftMouseDown;
using desktop::kLeftMouseDragged;
using desktop::kLeftMouseUp;
using desktop::kMouseMoved;
using desktop::kOtherMouseDown;
using desktop::kOtherMouseUp;
using desktop::kRightMouseDown;
using desktop::kRightMouseUp;
using desktop::kScrollWheel;
using desktop::kWindowUnderPointerField;

// X buttons of the wheel.
constexpr unsigned int kWheelUp = 4;
constexpr unsigned int kWheelDown = 5;
constexpr unsigned int kWheelLeft = 6;
constexpr unsigned int kWheelRight = 7;

struct EventSource {};

struct SyntheticEvent {
  std::uint32_t type = 0;
  std::optional<desktop::Point> location;
  std::uint32_t button = 0;
  std::uint16_t key_code = 0;
  std::uint64_t flags = 0;
  std::u16string text;
  std::int32_t wheel_vertical = 0;
  std::int32_t wheel_horizontal = 0;
  Window window = None;
};

SyntheticEvent* event_of(const EventHandle& event) {
  return unbox<SyntheticEvent>(event);
}

bool is_button_event(std::uint32_t type) {
  return (type >= kLeftMouseDown && type <= kRightMouseUp) || type == kOtherMouseDown ||
         type == kOtherMouseUp;
}

bool is_button_down(std::uint32_t type) {
  return type == kLeftMouseDown || type == kRightMouseDown || type == kOtherMouseDown;
}

// X numbers the middle button 2 and the right one 3.
unsigned int x_button(std::uint32_t type) {
  if (type <= kLeftMouseUp) return 1;
  if (type <= kRightMouseUp) return 3;
  return 2;
}

// X events carry no modifier flags: the modifier keys are held around what they modify.
void hold_modifiers(XInput& input, std::uint64_t flags, bool down, const InputDestination& to) {
  const std::vector<KeySym> modifiers = modifier_keysyms(flags);
  if (down) {
    for (KeySym modifier : modifiers) input.key(modifier, true, to);
  } else {
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
      input.key(*modifier, false, to);
    }
  }
}

// Whether a surrogate pair starts at `units[i]`.
bool pair_at(std::u16string_view units, std::size_t i) {
  return units[i] >= 0xD800 && units[i] < 0xDC00 && i + 1 < units.size() &&
         units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
}

// The Unicode scalar values of UTF-16 code units; unpaired surrogates become U+FFFD.
std::u32string scalar_values(std::u16string_view units) {
  std::u32string characters;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (pair_at(units, i)) {
      characters.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                           (static_cast<char32_t>(units[++i]) - 0xDC00));
    } else if (unit >= 0xD800 && unit < 0xE000) {
      characters.push_back(0xFFFD);
    } else {
      characters.push_back(unit);
    }
  }
  return characters;
}

// The UTF-16 units of `units` after its first `characters` scalar values.
std::size_t units_after(std::u16string_view units, std::size_t characters) {
  std::size_t i = 0;
  for (; i < units.size() && characters > 0; ++i, --characters) {
    if (pair_at(units, i)) ++i;
  }
  return units.size() - i;
}

// Sends `event` to the hardware's stream, or with a window only to that window.
// To the hardware's stream the pointer moves to an event's place first; to one
// window it stays where it is, and only moves and drags are sent as motion. A text event types
// its whole string on the key press, up to the first character it finds no key for.
desktop::Undelivered deliver(XInput& input, const SyntheticEvent& event, Window window) {
  InputDestination to{window};
  if (event.location) {
    to.x = static_cast<int>(event.location->x);
    to.y = static_cast<int>(event.location->y);
    if (window == None || event.type == kMouseMoved || event.type == kLeftMouseDragged) {
      input.move(to);
    }
  }
  if (is_button_event(event.type)) {
    const bool down = is_button_down(event.type);
    if (down) hold_modifiers(input, event.flags, true, to);
    input.button(x_button(event.type), down, to);
    if (!down) hold_modifiers(input, event.flags, false, to);
  } else if (event.type == kScrollWheel) {
    hold_modifiers(input, event.flags, true, to);
    // Positive amounts scroll up and left, as on the Mac.
    auto turn = [&](std::int32_t amount, unsigned int positive, unsigned int negative) {
      for (std::int32_t i = 0; i < (amount < 0 ? -amount : amount); ++i) {
        input.button(amount > 0 ? positive : negative, true, to);
        input.button(amount > 0 ? positive : negative, false, to);
      }
    };
    turn(event.wheel_vertical, kWheelUp, kWheelDown);
    turn(event.wheel_horizontal, kWheelLeft, kWheelRight);
    hold_modifiers(input, event.flags, false, to);
  } else if (event.type == kKeyDown || event.type == kKeyUp) {
    const bool down = event.type == kKeyDown;
    if (!event.text.empty()) {
      if (!down) return {};
      return {false, units_after(event.text, input.type_text(scalar_values(event.text), to))};
    }
    const std::optional<KeySym> keysym = keysym_for_key_code(event.key_code);
    if (!keysym) return {true, 0};
    if (down) {
      hold_modifiers(input, event.flags, true, to);
      // The key-up that follows lets the modifiers go.
      if (!input.key(*keysym, true, to)) return {true, 0};
    } else {
      input.key(*keysym, false, to);
      hold_modifiers(input, event.flags, false, to);
    }
  }
  return {};
}

PlatformValue number(double value) {
  return PlatformValue(desktop::Number(value));
}

PlatformValue integer(std::int64_t value) {
  return PlatformValue(desktop::Number(value));
}

std::optional<double> number_member(const PlatformDictionary& dictionary, std::string_view key) {
  const PlatformValue* value = dictionary.find(key);
  if (!value || !value->number()) return std::nullopt;
  return value->number()->to_double();
}

}  // namespace

LinuxWindowServer::LinuxWindowServer(XConnection& x, LinuxWorkspace& workspace)
    : x_(x), workspace_(workspace), input_(x), device_idle_(x) {}

desktop::EventSourceHandle LinuxWindowServer::create_event_source(std::int32_t) {
  return box_handle<desktop::EventSourceHandle>(EventSource{});
}

EventHandle LinuxWindowServer::create_mouse_event(const desktop::EventSourceHandle&,
                                                  std::uint32_t type, desktop::Point location,
                                                  std::uint32_t button) {
  SyntheticEvent event;
  event.type = type;
  event.location = location;
  event.button = button;
  return box_handle<EventHandle>(std::move(event));
}

EventHandle LinuxWindowServer::create_scroll_wheel_event(const desktop::EventSourceHandle&,
                                                         std::uint32_t, std::uint32_t,
                                                         std::int32_t wheel1, std::int32_t wheel2,
                                                         std::int32_t) {
  SyntheticEvent event;
  event.type = kScrollWheel;
  event.wheel_vertical = wheel1;
  event.wheel_horizontal = wheel2;
  return box_handle<EventHandle>(std::move(event));
}

EventHandle LinuxWindowServer::create_keyboard_event(const desktop::EventSourceHandle&,
                                                     std::uint16_t key_code, bool key_down) {
  SyntheticEvent event;
  event.type = key_down ? kKeyDown : kKeyUp;
  event.key_code = key_code;
  return box_handle<EventHandle>(std::move(event));
}

// Click counts follow from the timing; of the other fields only the window a
// background event is meant for matters.
void LinuxWindowServer::set_integer_field(const EventHandle& event, std::uint32_t field,
                                          std::int64_t value) {
  SyntheticEvent* target = event_of(event);
  if (target && field == kWindowUnderPointerField) target->window = static_cast<Window>(value);
}

void LinuxWindowServer::set_flags(const EventHandle& event, std::uint64_t flags) {
  if (SyntheticEvent* target = event_of(event)) target->flags = flags;
}

void LinuxWindowServer::set_location(const EventHandle& event, desktop::Point location) {
  if (SyntheticEvent* target = event_of(event)) target->location = location;
}

void LinuxWindowServer::set_unicode_string(const EventHandle& event, std::u16string_view units) {
  if (SyntheticEvent* target = event_of(event)) target->text = units;
}

std::optional<desktop::KeyLayout> LinuxWindowServer::copy_key_layout(desktop::KeyLayoutSource,
                                                                     bool) {
  return std::nullopt;
}

desktop::Undelivered LinuxWindowServer::post(std::uint32_t, const EventHandle& handle) {
  const SyntheticEvent* event = event_of(handle);
  return event ? deliver(input_, *event, None) : desktop::Undelivered{};
}

desktop::Undelivered LinuxWindowServer::post_to_pid(desktop::Pid pid, const EventHandle& handle) {
  const SyntheticEvent* event = event_of(handle);
  if (!event) return {};
  // The window the event names when the process owns it, else the process's front window.
  Window front = None;
  for (const DesktopWindow& window : on_screen_windows(x_)) {
    if (window.pid != pid) continue;
    if (event->window != None && window.client == event->window) {
      return deliver(input_, *event, window.client);
    }
    if (front == None && window.level == kNormalWindowLevel) front = window.client;
  }
  if (front == None) return {true, event->text.size()};
  return deliver(input_, *event, front);
}

std::optional<std::vector<desktop::DisplayId>> LinuxWindowServer::active_display_list(
    std::uint32_t capacity) {
  displays_ = x_displays(x_);
  std::vector<desktop::DisplayId> ids;
  for (const XDisplayArea& display : *displays_) {
    if (ids.size() < capacity) ids.push_back(display.id);
  }
  return ids;
}

const std::vector<XDisplayArea>& LinuxWindowServer::listed_displays() {
  if (!displays_) displays_ = x_displays(x_);
  return *displays_;
}

desktop::DisplayId LinuxWindowServer::main_display_id() {
  return listed_displays().front().id;
}

desktop::Rect LinuxWindowServer::display_bounds(desktop::DisplayId id) {
  for (const XDisplayArea& display : listed_displays()) {
    if (display.id == id) return display.bounds;
  }
  return {};
}

std::optional<std::uint64_t> LinuxWindowServer::display_mode_pixel_width(desktop::DisplayId id) {
  for (const XDisplayArea& display : listed_displays()) {
    if (display.id == id) return static_cast<std::uint64_t>(display.bounds.width);
  }
  return std::nullopt;
}

std::optional<PlatformValue> LinuxWindowServer::copy_window_info(std::uint32_t option,
                                                                 desktop::WindowId) {
  std::vector<DesktopWindow> windows = on_screen_windows(x_);
  if ((option & desktop::kWindowListOnScreenOnly) == 0) {
    // Managed windows off screen (minimized ones) follow, as on the Mac.
    for (const ManagedWindow& managed : managed_windows(x_)) {
      const bool listed = std::any_of(windows.begin(), windows.end(), [&](const DesktopWindow& w) {
        return w.client == managed.client;
      });
      const std::optional<desktop::Rect> frame =
          listed ? std::nullopt : client_frame(x_, managed.client);
      if (!frame) continue;
      DesktopWindow window;
      window.client = managed.client;
      window.pid = managed.pid;
      window.bounds = *frame;
      window.title = x_.text(managed.client, "_NET_WM_NAME", "WM_NAME").value_or("");
      windows.push_back(std::move(window));
    }
  }
  // An application's name is looked up once for all its windows.
  std::map<desktop::Pid, std::string> names;
  desktop::PlatformArray list;
  for (const DesktopWindow& window : windows) {
    PlatformDictionary bounds;
    bounds.set("Height", number(window.bounds.height));
    bounds.set("Width", number(window.bounds.width));
    bounds.set("X", number(window.bounds.x));
    bounds.set("Y", number(window.bounds.y));
    PlatformDictionary info;
    info.set(desktop::window_info::kLayer, integer(window.level));
    info.set(desktop::window_info::kNumber, integer(static_cast<std::int64_t>(window.client)));
    info.set(desktop::window_info::kBounds, PlatformValue(std::move(bounds)));
    if (window.pid > 0) {
      info.set(desktop::window_info::kOwnerPid, integer(window.pid));
      auto name = names.find(window.pid);
      if (name == names.end()) {
        name = names.emplace(window.pid, workspace_.application_name(window.pid)).first;
      }
      info.set(desktop::window_info::kOwnerName, name->second);
    }
    info.set(desktop::window_info::kName, window.title);
    list.emplace_back(std::move(info));
  }
  return PlatformValue(std::move(list));
}

std::optional<desktop::Rect> LinuxWindowServer::rect_from_dictionary(const PlatformValue& value) {
  const PlatformDictionary* dictionary = value.dictionary();
  if (!dictionary) return std::nullopt;
  const auto x = number_member(*dictionary, "X");
  const auto y = number_member(*dictionary, "Y");
  const auto width = number_member(*dictionary, "Width");
  const auto height = number_member(*dictionary, "Height");
  if (!x || !y || !width || !height) return std::nullopt;
  return desktop::Rect{*x, *y, *width, *height};
}

std::optional<PlatformValue> LinuxWindowServer::copy_session_dictionary() {
  PlatformDictionary session;
  session.set("CGSSessionScreenIsLocked", false);
  return PlatformValue(std::move(session));
}

bool LinuxWindowServer::preflight_screen_capture_access() {
  return true;
}

// X11 has no secure keyboard entry that keeps synthesized keys out.
bool LinuxWindowServer::is_secure_event_input_enabled() {
  return false;
}

// The hardware's input of any type: XTEST's devices, the agent's among them, do not count.
std::optional<double> LinuxWindowServer::seconds_since_last_event(std::int32_t, std::uint32_t) {
  return device_idle_.seconds_since_input();
}

bool LinuxWindowServer::idle_time_counts_own_events() {
  return false;
}

}  // namespace ombrix::linux_desktop
