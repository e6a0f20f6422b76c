#pragma once

// The simulated Mac: serves a Scene through the accessibility, window-server
// and workspace ports, deterministically and in memory. It behaves like a Mac
// where that is cheap (a value set changes the attribute, activation makes an
// app frontmost while no other app is, AXFrontmost does at any time, unhide
// clears hidden, pointer events move the pointer), logs
// what it was asked to do (EventLog), and counts what tests need to see: live
// references held by the agent, and accessibility round trips (each of which
// costs the scene's configured latency). Without accessibility permission
// every accessibility call fails with kAxApiDisabled, as on a Mac. A call to
// an application that answers more slowly than the element object's messaging
// timeout (set on that object, else the process default set on the
// system-wide element, else 6 s) fails with kAxCannotComplete once the
// timeout has passed on the simulated Mac's clock; the elements of a
// terminated application answer kAxInvalidElement. It must outlive every
// handle it hands out.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "adapters/simulated_mac/event_log.h"
#include "adapters/simulated_mac/scene.h"
#include "adapters/simulated_mac/sim_clock.h"
#include "ports/accessibility.h"
#include "ports/window_server.h"
#include "ports/workspace.h"

namespace ombrix::sim {

struct SimEvent;

class SimulatedMac final : public desktop::Accessibility,
                           public desktop::WindowServer,
                           public desktop::Workspace {
 public:
  explicit SimulatedMac(Scene scene);
  ~SimulatedMac() override;
  SimulatedMac(const SimulatedMac&) = delete;
  SimulatedMac& operator=(const SimulatedMac&) = delete;

  // The scene as it stands now, for the simulated capture and for tests.
  Scene& scene() { return scene_; }
  const Scene& scene() const { return scene_; }
  EventLog& log() { return log_; }

  // References the agent holds now (handed out and not yet released).
  long live_elements() const;
  long live_applications() const;
  long live_events() const { return live_events_.load(); }
  long live_observers() const { return live_observers_.load(); }
  long live_event_sources() const { return live_event_sources_.load(); }
  // Accessibility round trips since start or the last reset.
  std::uint64_t round_trips() const { return round_trips_.load(); }
  void reset_round_trips() { round_trips_ = 0; }
  // Since start: the window list's reads (copy_window_info), and the process identifiers the
  // agent asked the workspace about (running_application_with_pid), in order.
  std::uint64_t window_list_reads() const { return window_list_reads_; }
  const std::vector<desktop::Pid>& application_lookups() const { return application_lookups_; }
  // Called just before the agent carries out each request: applies the scene's changes that
  // are due before it.
  void begin_request();
  // Applies the timed changes whose time has come.
  void apply_timed_changes();
  // Called after each timed change, which posts a notification to every registered observer:
  // for the stand-in, whose observers deliver them through callbacks of their own.
  void on_notification(std::function<void()> listener) {
    notification_listener_ = std::move(listener);
  }

  // The clock that slow applications and the scene's latency wait on; the real one at first.
  void use_clock(SimClock& clock) { clock_ = &clock; }
  SimClock& clock() { return *clock_; }

  // desktop::Accessibility
  bool is_process_trusted() override;
  desktop::ElementHandle create_application(desktop::Pid pid) override;
  desktop::ElementHandle create_system_wide() override;
  desktop::AxError set_messaging_timeout(const desktop::ElementHandle& element,
                                         float seconds) override;
  desktop::AttributeRead copy_attribute_value(const desktop::ElementHandle& element,
                                              std::string_view attribute) override;
  std::vector<desktop::AttributeRead> copy_multiple_attribute_values(
      const desktop::ElementHandle& element, std::span<const std::string> attributes) override;
  desktop::AxError set_attribute_value(const desktop::ElementHandle& element,
                                       std::string_view attribute,
                                       const desktop::PlatformValue& value) override;
  desktop::AxError perform_action(const desktop::ElementHandle& element,
                                  std::string_view action) override;
  desktop::ElementAtPosition copy_element_at_position(const desktop::ElementHandle& system_wide,
                                                      float x, float y) override;
  desktop::ElementPid get_pid(const desktop::ElementHandle& element) override;
  desktop::ElementWindow get_window(const desktop::ElementHandle& element) override;
  desktop::ObserverCreate create_observer(desktop::Pid pid) override;
  desktop::AxError add_notification(const desktop::ObserverHandle& observer,
                                    const desktop::ElementHandle& element,
                                    std::string_view notification) override;
  std::uint64_t notifications_received(const desktop::ObserverHandle& observer) override;

  // desktop::WindowServer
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

  // desktop::Workspace
  std::vector<desktop::ApplicationHandle> running_applications() override;
  desktop::ApplicationHandle frontmost_application() override;
  desktop::ApplicationHandle running_application_with_pid(desktop::Pid pid) override;
  std::optional<std::string> localized_name(const desktop::ApplicationHandle& app) override;
  std::optional<std::string> bundle_identifier(const desktop::ApplicationHandle& app) override;
  desktop::Pid process_identifier(const desktop::ApplicationHandle& app) override;
  bool is_hidden(const desktop::ApplicationHandle& app) override;
  std::int64_t activation_policy(const desktop::ApplicationHandle& app) override;
  bool is_terminated(const desktop::ApplicationHandle& app) override;
  bool unhide(const desktop::ApplicationHandle& app) override;
  bool hide(const desktop::ApplicationHandle& app) override;
  bool terminate(const desktop::ApplicationHandle& app) override;
  bool activate(const desktop::ApplicationHandle& app, std::uint64_t options) override;
  std::optional<desktop::Url> url_with_string(std::string_view text) override;
  desktop::Url file_url_with_path(std::string_view path) override;
  std::optional<std::string> last_path_component(const desktop::Url& url) override;
  bool open_url(const desktop::Url& url) override;
  std::optional<desktop::Url> url_for_application(std::string_view bundle_identifier) override;
  std::optional<std::string> bundle_identifier_at_path(std::string_view path) override;
  std::optional<std::vector<std::string>> contents_of_directory(std::string_view path) override;
  std::optional<std::vector<std::string>> pasteboard_types() override;
  std::optional<std::string> pasteboard_string() override;
  void clear_pasteboard() override;
  bool set_pasteboard_string(std::string_view text) override;

 private:
  // A window element's set value as the window takes it: a size brought into its limits.
  static desktop::PlatformValue window_takes(const SimElement& element, std::string_view attribute,
                                             const desktop::PlatformValue& value);
  // Carries a window element's new position, size or minimized state to its window.
  void follow_window_element(const SimElement& element, std::string_view attribute);
  // Raising a window element, or pressing a window's close button.
  void window_action(SimElement& element, std::string_view action);
  // One accessibility round trip: counted, and as slow as the scene says.
  void round_trip();
  desktop::ElementHandle counted(SimElement& element);
  // Attribute values as handed out (counted element handles) and as stored
  // (scene references).
  desktop::PlatformValue exported(const desktop::PlatformValue& value);
  static desktop::PlatformValue internal(const desktop::PlatformValue& value);
  desktop::AttributeRead read(SimElement& element, std::string_view attribute);
  // The Chromium-family model (scene.h): the owner's, web areas not yet built, window values
  // part of the way through an animation (none once it is over).
  const SimChromium* chromium_of(const SimElement& element);
  bool web_area_unbuilt(const SimElement& element);
  std::optional<desktop::PlatformValue> animation_frame(const SimAnimation& animation,
                                                        const desktop::PlatformValue& to);
  void note_enhanced_interface(SimElement& element, std::string_view attribute,
                               const desktop::PlatformValue& value);
  // Before a set of a window's AXPosition or AXSize: animates from where it is now.
  void start_animation(SimElement& element, std::string_view attribute);
  void bring_forward_on_request(SimElement& element, std::string_view attribute,
                                const desktop::PlatformValue& value);
  // Logs a request for a watched attribute, whether or not it is answered.
  void note_request(const SimElement& element, std::string_view attribute);
  // Whether the application that owns `element` answers a call in time: kAxSuccess after
  // waiting its answer time, else the call's failure (after waiting out the timeout).
  desktop::AxError answer(const ElementObject& object);
  desktop::AxError answer(const SimApp* app, const std::optional<AnswerTime>& own,
                          std::chrono::nanoseconds timeout);
  std::chrono::nanoseconds timeout_of(const ElementObject& object) const;
  // Waits `time`, or `timeout` and then fails with kAxCannotComplete when it is longer.
  desktop::AxError wait_for(const AnswerTime& time, std::chrono::nanoseconds timeout);
  SimElement& application_element(desktop::Pid pid);
  static ElementObject& object_of(const desktop::ElementHandle& handle);
  static SimElement& element_of(const desktop::ElementHandle& handle);
  static SimApp& app_of(const desktop::ApplicationHandle& handle);
  static SimEvent& event_of(const desktop::EventHandle& handle);
  desktop::ApplicationHandle counted(SimApp& app);
  void log_event(const SimEvent& event, json::Object destination);
  // What a posted event does besides being logged: a key with the command modifier is the
  // receiving application's shortcut for what the layout's key types (command-q quits it);
  // then the scene's changes due after this many events.
  void after_posting(const SimEvent& event, std::optional<desktop::Pid> receiver);
  json::Object element_record(std::string_view kind, const SimElement& element);

  Scene scene_;
  EventLog log_;
  std::atomic<long> live_events_{0};
  std::atomic<long> live_event_sources_{0};
  std::atomic<long> live_observers_{0};
  std::uint64_t notifications_posted_ = 0;
  std::function<void()> notification_listener_;
  std::atomic<std::uint64_t> round_trips_{0};
  std::uint64_t window_list_reads_ = 0;
  std::vector<desktop::Pid> application_lookups_;
  SimElement* system_wide_ = nullptr;
  SimClock* clock_ = &real_clock();
  std::uint64_t requests_ = 0;
  std::size_t next_change_ = 0;
  std::size_t next_timed_change_ = 0;
  std::chrono::steady_clock::time_point request_began_{};
  std::uint64_t events_posted_ = 0;
  // The last input the HID system saw, the agent's own events included; none before the
  // first look (then the scene's personIdleSeconds ago).
  std::optional<std::chrono::steady_clock::time_point> last_input_;
  std::size_t next_event_change_ = 0;
  std::map<desktop::Pid, SimElement*> unknown_app_elements_;
};

}  // namespace ombrix::sim
