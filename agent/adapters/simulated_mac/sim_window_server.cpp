// The simulated Mac's window server.

#include <unistd.h>

#include <algorithm>

#include "adapters/simulated_mac/keyboard_layouts.h"
#include "adapters/simulated_mac/sim_event.h"
#include "adapters/simulated_mac/simulated_mac.h"
#include "desktop/attributes/utf8_text.h"
#include "ports/window_info.h"

namespace ombrix::sim {
namespace {

void retain_counted(const void* ref) noexcept {
  ++static_cast<SimRefCounted*>(const_cast<void*>(ref))->references;
}
void release_counted(const void* ref) noexcept {
  auto* object = static_cast<SimRefCounted*>(const_cast<void*>(ref));
  if (--object->references == 0) delete object;
}

using desktop::kClickStateField;
using desktop::kKeyDown;
using desktop::kKeyUp;
using desktop::kScrollWheel;
using desktop::kWindowUnderPointerField;
using desktop::kWindowUnderPointerThatCanHandleField;

// Mouse and drag types move the pointer when posted like hardware input.
bool moves_pointer(std::uint32_t type) {
  return (type >= 1 && type <= 7) || (type >= 25 && type <= 27);
}

}  // namespace

const desktop::RefCounting kSimRefCounting{retain_counted, release_counted};

SimEvent& SimulatedMac::event_of(const desktop::EventHandle& handle) {
  return *static_cast<SimEvent*>(static_cast<SimRefCounted*>(const_cast<void*>(handle.get())));
}

desktop::EventSourceHandle SimulatedMac::create_event_source(std::int32_t) {
  if (!scene_.event_source) return {};
  SimRefCounted* source = new SimEventSource(live_event_sources_);
  return desktop::EventSourceHandle::adopt(source, kSimRefCounting);
}

namespace {

desktop::EventHandle adopt_event(SimEvent* event) {
  return desktop::EventHandle::adopt(static_cast<SimRefCounted*>(event), kSimRefCounting);
}

}  // namespace

desktop::EventHandle SimulatedMac::create_mouse_event(const desktop::EventSourceHandle&,
                                                      std::uint32_t type, desktop::Point location,
                                                      std::uint32_t button) {
  auto* event = new SimEvent(live_events_);
  event->flags = scene_.held_flags;
  event->type = type;
  event->location = location;
  event->button = button;
  return adopt_event(event);
}

desktop::EventHandle SimulatedMac::create_scroll_wheel_event(
    const desktop::EventSourceHandle&, std::uint32_t unit, std::uint32_t wheel_count,
    std::int32_t wheel1, std::int32_t wheel2, std::int32_t wheel3) {
  auto* event = new SimEvent(live_events_);
  event->flags = scene_.held_flags;
  event->type = kScrollWheel;
  event->location = scene_.pointer;
  event->unit = unit;
  event->wheel_count = wheel_count;
  event->wheels[0] = wheel1;
  event->wheels[1] = wheel_count >= 2 ? wheel2 : 0;
  event->wheels[2] = wheel_count >= 3 ? wheel3 : 0;
  return adopt_event(event);
}

desktop::EventHandle SimulatedMac::create_keyboard_event(const desktop::EventSourceHandle&,
                                                         std::uint16_t key_code, bool key_down) {
  auto* event = new SimEvent(live_events_);
  event->flags = scene_.held_flags;
  event->type = key_down ? kKeyDown : kKeyUp;
  event->location = scene_.pointer;
  event->key_code = key_code;
  event->key_down = key_down;
  return adopt_event(event);
}

void SimulatedMac::set_integer_field(const desktop::EventHandle& event, std::uint32_t field,
                                     std::int64_t value) {
  if (event) event_of(event).fields[field] = value;
}

void SimulatedMac::set_flags(const desktop::EventHandle& event, std::uint64_t flags) {
  if (event) event_of(event).flags = flags;
}

void SimulatedMac::set_location(const desktop::EventHandle& event, desktop::Point location) {
  if (event) event_of(event).location = location;
}

void SimulatedMac::set_unicode_string(const desktop::EventHandle& event,
                                      std::u16string_view units) {
  if (event) event_of(event).unicode = units;
}

void SimulatedMac::log_event(const SimEvent& event, json::Object record) {
  auto field = [&event](std::uint32_t number) -> std::int64_t {
    auto found = event.fields.find(number);
    return found == event.fields.end() ? 0 : found->second;
  };
  record.set("record", "event");
  record.set("type", event.type);
  record.set("x", event.location.x);
  record.set("y", event.location.y);
  record.set("button", event.button);
  record.set("clickState", field(kClickStateField));
  record.set("flags", event.flags);
  record.set("keyCode", event.key_code);
  record.set("keyDown", event.key_down);
  record.set("unicode", desktop::utf8_from_utf16(event.unicode));
  record.set("unicodeUnits", event.unicode.size());
  record.set("unit", event.unit);
  record.set("wheel1", event.wheels[0]);
  record.set("wheel2", event.wheels[1]);
  record.set("wheel3", event.wheels[2]);
  record.set("field91", field(kWindowUnderPointerField));
  record.set("field92", field(kWindowUnderPointerThatCanHandleField));
  log_.append(std::move(record));
}

std::optional<desktop::KeyLayout> SimulatedMac::copy_key_layout(desktop::KeyLayoutSource source,
                                                                bool) {
  std::optional<KeyboardLayout> layout = keyboard_layout(scene_.keyboard_layout);
  // A layout without Latin letters leaves shortcuts to the last ASCII-capable one.
  if (layout && source == desktop::KeyLayoutSource::kAsciiCapable && !layout->ascii_capable) {
    layout = keyboard_layout(scene_.ascii_capable_layout);
  }
  if (!layout) return std::nullopt;
  return std::move(layout->keys);
}

void SimulatedMac::after_posting(const SimEvent& event, std::optional<desktop::Pid> receiver) {
  constexpr std::uint64_t kCommandFlag = 0x100000;
  if (event.type == kKeyDown && (event.flags & kCommandFlag) && receiver) {
    // Shortcuts read the attached text, else the layout's keys, or the ASCII-capable layout's
    // when it has no Latin letters, as on a Mac.
    const std::optional<desktop::KeyLayout> layout =
        copy_key_layout(desktop::KeyLayoutSource::kAsciiCapable, true);
    const std::u16string typed = !event.unicode.empty() ? event.unicode
                                 : layout && event.key_code < layout->size()
                                     ? (*layout)[event.key_code]
                                     : u"";
    json::Object record;
    record.set("record", "shortcut");
    record.set("pid", *receiver);
    record.set("typed", desktop::utf8_from_utf16(typed));
    log_.append(std::move(record));
    if (typed == u"q") scene_.quit(*receiver);
  }
  ++events_posted_;
  std::vector<SceneChange>& changes = scene_.event_changes;
  while (next_event_change_ < changes.size() &&
         changes[next_event_change_].after_events <= events_posted_) {
    changes[next_event_change_++].apply(scene_);
  }
}

desktop::Undelivered SimulatedMac::post(std::uint32_t tap, const desktop::EventHandle& event) {
  if (!event) return {};
  const SimEvent& posted = event_of(event);
  if (moves_pointer(posted.type)) scene_.pointer = posted.location;
  // Events posted at the HID tap count as input in the HID system state, as the person's do.
  last_input_ = clock_->now();
  json::Object destination;
  destination.set("tap", tap);
  log_event(posted, std::move(destination));
  after_posting(posted, scene_.frontmost);
  return {};
}

desktop::Undelivered SimulatedMac::post_to_pid(desktop::Pid pid,
                                               const desktop::EventHandle& event) {
  if (!event) return {};
  json::Object destination;
  destination.set("pid", pid);
  log_event(event_of(event), std::move(destination));
  after_posting(event_of(event), pid);
  return {};
}

std::optional<std::vector<desktop::DisplayId>> SimulatedMac::active_display_list(
    std::uint32_t capacity) {
  if (scene_.display_list_fails) return std::nullopt;
  std::vector<desktop::DisplayId> ids;
  for (const SimDisplay& display : scene_.displays) {
    if (ids.size() == capacity) break;
    ids.push_back(display.id);
  }
  return ids;
}

desktop::DisplayId SimulatedMac::main_display_id() {
  auto main = std::find_if(scene_.displays.begin(), scene_.displays.end(),
                           [](const SimDisplay& display) { return display.main; });
  return main == scene_.displays.end() ? 0 : main->id;
}

namespace {

const SimDisplay* find_display(const std::vector<SimDisplay>& displays, desktop::DisplayId id) {
  auto found = std::find_if(displays.begin(), displays.end(),
                            [id](const SimDisplay& display) { return display.id == id; });
  return found == displays.end() ? nullptr : &*found;
}

}  // namespace

desktop::Rect SimulatedMac::display_bounds(desktop::DisplayId display) {
  const SimDisplay* found = find_display(scene_.displays, display);
  return found ? found->bounds : desktop::Rect{};
}

std::optional<std::uint64_t> SimulatedMac::display_mode_pixel_width(desktop::DisplayId display) {
  const SimDisplay* found = find_display(scene_.displays, display);
  return found ? found->pixel_width : std::nullopt;
}

// Without screen recording, as on a Mac, other processes' windows come without their names.
std::optional<desktop::PlatformValue> SimulatedMac::copy_window_info(std::uint32_t options,
                                                                     desktop::WindowId) {
  ++window_list_reads_;
  if (!scene_.windows || !scene_.windows->array()) return scene_.windows;
  desktop::PlatformArray listed = *scene_.windows->array();
  // Minimized windows are off screen; only a list of all windows has them.
  if ((options & desktop::kWindowListOnScreenOnly) == 0) {
    listed.insert(listed.end(), scene_.off_screen_windows.begin(), scene_.off_screen_windows.end());
  }
  if (scene_.screen_recording) return desktop::PlatformValue(std::move(listed));
  const std::int64_t own_pid = ::getpid();
  desktop::PlatformArray windows;
  for (const desktop::PlatformValue& window : listed) {
    const desktop::PlatformDictionary* fields = window.dictionary();
    const desktop::PlatformValue* owner =
        fields ? fields->find(desktop::window_info::kOwnerPid) : nullptr;
    if (!fields || (owner && owner->number() && owner->number()->to_int64() == own_pid)) {
      windows.push_back(window);
      continue;
    }
    desktop::PlatformDictionary unnamed;
    for (const auto& [key, value] : *fields) {
      if (key != desktop::window_info::kName) unnamed.set(key, value);
    }
    windows.emplace_back(std::move(unnamed));
  }
  return desktop::PlatformValue(std::move(windows));
}

std::optional<desktop::Rect> SimulatedMac::rect_from_dictionary(
    const desktop::PlatformValue& dictionary) {
  const desktop::PlatformDictionary* fields = dictionary.dictionary();
  if (!fields) return std::nullopt;
  double parts[4];
  const char* keys[4] = {"X", "Y", "Width", "Height"};
  for (int i = 0; i < 4; ++i) {
    const desktop::PlatformValue* part = fields->find(keys[i]);
    if (!part || !part->number()) return std::nullopt;
    parts[i] = part->number()->to_double();
  }
  return desktop::Rect{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<desktop::PlatformValue> SimulatedMac::copy_session_dictionary() {
  apply_timed_changes();
  const desktop::PlatformDictionary* fields =
      scene_.session ? scene_.session->dictionary() : nullptr;
  if (!fields || !scene_.secure_input_pid) return scene_.session;
  // The session names the process that holds secure input.
  desktop::PlatformDictionary session = *fields;
  session.set("kCGSSessionSecureInputPID", desktop::Number(std::int64_t{*scene_.secure_input_pid}));
  return desktop::PlatformValue(std::move(session));
}

std::optional<double> SimulatedMac::seconds_since_last_event(std::int32_t, std::uint32_t) {
  const auto now = clock_->now();
  if (scene_.person_input_pending) {
    // The person's input arrived while the agent paused after its last event: the first moment
    // anything can see it is this look.
    scene_.person_input_pending = false;
    last_input_ = now;
  }
  if (!last_input_) {
    last_input_ = now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(scene_.person_idle_seconds));
  }
  return std::chrono::duration<double>(now - *last_input_).count();
}

// The worst case: every event posted at the HID tap counts.
bool SimulatedMac::idle_time_counts_own_events() {
  return true;
}

bool SimulatedMac::is_secure_event_input_enabled() {
  apply_timed_changes();
  return scene_.secure_input;
}

bool SimulatedMac::preflight_screen_capture_access() {
  return scene_.screen_recording_preflight.value_or(scene_.screen_recording);
}

}  // namespace ombrix::sim
