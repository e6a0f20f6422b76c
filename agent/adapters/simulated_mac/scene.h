#pragma once

// What the simulated Mac shows: displays, the on-screen window list as raw
// window dictionaries, running applications with their accessibility trees,
// the session, permissions, installed bundles and a few failure switches.
// Tests build a scene in C++ or load one from JSON (scene_loader.h); the
// simulated Mac then serves it through the platform ports and changes it the
// way a Mac would (value sets, activation, unhide, pointer moves).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adapters/simulated_mac/capture/capture_script.h"
#include "ports/accessibility.h"
#include "ports/platform_types.h"
#include "ports/platform_value.h"

namespace ombrix::sim {

using desktop::AxError;
using desktop::Pid;

// How long an accessibility call takes to be answered; a call that would take longer than
// its messaging timeout waits out the timeout and fails.
struct AnswerTime {
  std::chrono::nanoseconds delay{0};
  bool never = false;
};

// An action an element supports: whether the application carries it out, and what the call
// answers after how long (an answer later than the caller's timeout is kAxCannotComplete).
// An application may carry out an action and still answer an error, as a pop-up button does
// while its menu is open.
struct SimAction {
  AxError result = desktop::kAxSuccess;
  bool performs = true;
  AnswerTime reply;
};

struct SimElement;

// A window element's position or size on its way to the value set, while the application
// animates window moves.
struct SimAnimation {
  desktop::PlatformValue from;
  std::chrono::steady_clock::time_point start;
  std::chrono::nanoseconds duration{0};
};

// One element object: the element, and the messaging timeout set on this object. The
// simulated Mac hands out a new one with every element it returns, as a Mac does; scene
// references share the element's own.
struct ElementObject {
  SimElement* element;
  std::optional<std::chrono::nanoseconds> timeout;
  std::atomic<long> references{0};
};

// One accessibility element. Attribute values that hold elements use scene
// references (Scene::ref), which the simulated Mac turns into counted handles
// when it hands them out.
struct SimElement {
  std::string id;          // the scene's name for it; may be empty
  std::optional<Pid> pid;  // owning application; none for elements outside any app
  bool system_wide = false;
  desktop::PlatformDictionary attributes;
  std::map<std::string, SimAction, std::less<>> actions;    // others unsupported
  std::map<std::string, AxError, std::less<>> set_errors;   // attribute → refusal of a set
  std::map<std::string, AxError, std::less<>> copy_errors;  // attribute → failure of a read
  std::atomic<long> references{0};                          // handles held outside the scene
  // The system-wide element's messaging timeout, the process default; none: the platform's.
  // Other elements keep theirs with each object handed out (simulated_mac.h).
  std::optional<std::chrono::nanoseconds> timeout;
  std::optional<AnswerTime> answer_time;  // none: its application's
  bool gone = false;                      // removed from its app: answers kAxInvalidElement
  ElementObject scene_object{this, std::nullopt, {0}};  // what scene references hold
  // Attributes whose every request (alone or in a batch) the event log records.
  std::set<std::string, std::less<>> watched;
  // The window-server window this element is (its kCGWindowNumber): setting its AXPosition,
  // AXSize or AXMinimized, raising it or pressing its AXCloseButton changes that window.
  std::optional<desktop::WindowId> window;
  // The sizes the window takes: a set AXSize is brought into them.
  std::optional<desktop::Size> min_size;
  std::optional<desktop::Size> max_size;
  // Its close button only orders the window out: off screen, with the element still valid.
  bool close_orders_out = false;
  // A menu the application fills as it opens: AXChildren is empty until AXPress is performed.
  bool fills_on_open = false;
  bool opened = false;
  // AXPosition or AXSize → its animation towards the stored value.
  std::map<std::string, SimAnimation, std::less<>> animations;
};

// NSPasteboardTypeString.
inline constexpr std::string_view kPasteboardTextType = "public.utf8-plain-text";

// The general pasteboard: its text, and the other types its items declare (markers such as
// org.nspasteboard.ConcealedType).
struct SimPasteboard {
  std::optional<std::string> text;
  std::vector<std::string> types;
};

struct SimDisplay {
  desktop::DisplayId id = 0;
  desktop::Rect bounds;
  std::optional<std::uint64_t> pixel_width;  // none: no display mode
  bool main = false;
  bool wide_gamut = false;  // captures in its own colour space unless sRGB is asked for
};

// A Chromium-family browser: its web areas get their children only `build` after the
// application element's AXEnhancedUserInterface is set (AXManualAccessibility does nothing),
// and while that attribute is on its windows move and resize in an animation of `animation`.
struct SimChromium {
  std::chrono::milliseconds build{0};
  std::chrono::milliseconds animation{0};
  std::optional<std::chrono::steady_clock::time_point> enhanced_since;
};

struct SimApp {
  Pid pid = 0;
  std::optional<std::string> name;
  std::optional<std::string> bundle_id;
  bool hidden = false;
  std::int64_t policy = 0;
  bool terminated = false;
  bool activates = true;
  // What a polite quit request shows instead of quitting (a sheet asking about unsaved
  // documents): this element joins the focused window's AXChildren. None: the app quits.
  SimElement* quit_asks = nullptr;
  AnswerTime answer_time;    // of every call to its elements that set none of their own
  SimElement* ax = nullptr;  // the application element; none gives an empty one
  std::optional<SimChromium> chromium;
  // Its elements answer every AXObserverAddNotification with kAXErrorNotificationUnsupported.
  bool refuses_observers = false;
  std::atomic<long> references{0};
};

// An observer handed out: notifications reach it once one is added, each timed change
// (TimedSceneChange) posting one.
struct SimObserver {
  Pid pid = 0;
  bool registered = false;
  std::uint64_t posted_before = 0;    // the simulated Mac's count when it was registered
  std::atomic<long>* live = nullptr;  // the simulated Mac's count of observers held
  std::atomic<long> references{0};
};

class Scene;

// A change the scene goes through just before the agent carries out a given request, or
// just after a given number of input events have been posted (between two events of one
// request, as when an application comes forward while text is being typed).
struct SceneChange {
  std::uint64_t before = 0;        // the request's number, counting from 1
  std::uint64_t after_events = 0;  // in event_changes: the events posted since start
  std::function<void(Scene&)> apply;
};

// A change the scene goes through at a point in time while the agent carries out a request:
// `at` after that request began, on the simulated Mac's clock, at the first call the agent
// makes into the simulated Mac from then on.
struct TimedSceneChange {
  std::uint64_t during = 0;  // the request's number, counting from 1
  std::chrono::nanoseconds at{0};
  std::function<void(Scene&)> apply;
};

class Scene {
 public:
  Scene() = default;
  Scene(Scene&&) = default;
  Scene& operator=(Scene&&) = default;

  // Elements live as long as the scene; addresses are stable. An element's id is fixed once
  // added: the index of ids is kept by add_element.
  SimElement& add_element(std::string id = {});
  // The first element added with `id`.
  SimElement* find_element(std::string_view id);
  const std::deque<SimElement>& elements() const { return elements_; }
  std::deque<SimElement>& elements() { return elements_; }
  // A scene reference to put into attribute values (not counted as live).
  static desktop::ElementHandle ref(SimElement& element);
  // The element a scene reference or a handed-out handle stands for.
  static SimElement& referenced(const desktop::ElementHandle& handle);

  SimApp& add_app(Pid pid);
  // Adds a running application with the properties of `launched`.
  SimApp& launch(const SimApp& launched);
  std::deque<SimApp>& apps() { return apps_; }
  const std::deque<SimApp>& apps() const { return apps_; }
  SimApp* find_app(Pid pid);

  std::vector<SimDisplay> displays;
  bool display_list_fails = false;
  // The window server's on-screen list, front to back; none: the list fails.
  std::optional<desktop::PlatformValue> windows = desktop::PlatformValue(desktop::PlatformArray{});
  // Minimized and ordered-out windows, and those on other Spaces or in full screen: listed
  // only when off-screen windows are asked for.
  desktop::PlatformArray off_screen_windows;
  SimPasteboard pasteboard;
  std::optional<Pid> frontmost;
  // The session dictionary; none: there is no session.
  std::optional<desktop::PlatformValue> session =
      desktop::PlatformValue(desktop::PlatformDictionary{});
  bool accessibility = true;
  bool screen_recording = true;
  // What CGPreflightScreenCaptureAccess answers; none: whether the grant is there. It can say
  // no to a process that holds the grant (after an update, for a new binary, after wake).
  std::optional<bool> screen_recording_preflight;
  bool event_source = true;
  // Secure Event Input, and the process the session dictionary names as holding it (none:
  // the session names nobody).
  bool secure_input = false;
  std::optional<Pid> secure_input_pid;
  // Path of an installed .app → its bundle identifier (none: no identifier).
  std::vector<std::pair<std::string, std::optional<std::string>>> bundles;
  std::vector<std::string> open_fails;  // URLs whose opening fails, as absolute strings
  desktop::Point pointer;
  // The modifier flags of the keys the user holds down: the HID system state gives them to
  // every event created from it that sets no flags of its own.
  std::uint64_t held_flags = 0;
  std::chrono::nanoseconds ax_latency{0};  // added to every accessibility round trip
  CaptureScript capture;                   // how the screen capture behaves

  // In the order of their requests, and in scene order within one.
  std::vector<SceneChange> changes;
  // In the order of their requests and times.
  std::vector<TimedSceneChange> timed_changes;
  // In the order of their event counts, and in scene order within one.
  std::vector<SceneChange> event_changes;
  // The current keyboard layout's name (keyboard_layouts.h).
  std::string keyboard_layout = "US";
  // The ASCII-capable layout last used, which shortcuts use while the current one has no
  // Latin letters.
  std::string ascii_capable_layout = "US";

  // Sets the session to a dictionary with only the lock flag.
  void set_locked(bool locked);
  // The application quits: terminated, its windows gone, no longer frontmost.
  void quit(Pid pid);
  // Takes the application's windows off the on-screen list.
  void remove_windows_of(Pid pid);

  // What a window element's changes do to its window-server window; a window the lists do not
  // hold is left alone.
  void set_window_bounds(desktop::WindowId window, const desktop::Rect& bounds);
  void set_window_minimized(desktop::WindowId window, bool minimized);
  // Raised in front of its application's windows, or of all while its application is frontmost.
  void raise_window(desktop::WindowId window);
  void close_window(desktop::WindowId window);
  void order_out_window(desktop::WindowId window);

 private:
  // Runs `change` on a copy of the on-screen list and keeps the result; a failing list stays.
  void change_on_screen(const std::function<void(desktop::PlatformArray&)>& change);

  std::deque<SimElement> elements_;
  // Id → first element with it; a scene file names each element by id at its declaration and
  // at every reference, so a scan per name would make loading quadratic.
  std::map<std::string, SimElement*, std::less<>> element_ids_;
  std::deque<SimApp> apps_;
};

}  // namespace ombrix::sim
