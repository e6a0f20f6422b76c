#include "adapters/simulated_mac/scene_loader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>

#include "adapters/simulated_mac/keyboard_layouts.h"
#include "desktop/input/key_codes.h"
#include "json/reader.h"

namespace ombrix::sim {
namespace {

using desktop::Number;
using desktop::PlatformArray;
using desktop::PlatformDictionary;
using desktop::PlatformValue;

struct LoadError {
  std::string message;
};

// The members each kind of object takes; anything else is a typing mistake. New members go here.
constexpr std::array<std::string_view, 5> kDisplayKeys = {"id", "bounds", "pixelWidth", "main",
                                                          "wideGamut"};
constexpr std::array<std::string_view, 12> kAppKeys = {
    "pid",       "name",     "bundleId",  "hidden", "policy",   "terminated",
    "activates", "quitAsks", "axDelayMs", "ax",     "chromium", "refusesObservers"};

class Loader {
 public:
  Scene load(const json::Value& root) {
    if (!root.is_object()) fail("the scene must be a JSON object");
    for (const auto& [key, value] : root.as_object()) {
      if (key == "displays") {
        load_displays(value);
      } else if (key == "windows") {
        scene_.windows = value.is_null() ? std::nullopt : std::optional(convert(value, {}));
      } else if (key == "offScreenWindows") {
        const PlatformValue windows = convert(value, {});
        if (!windows.array()) fail("\"offScreenWindows\" must be an array");
        scene_.off_screen_windows = *windows.array();
      } else if (key == "apps") {
        load_apps(value);
      } else if (key == "frontmost") {
        if (!value.is_null()) scene_.frontmost = pid_of(value, "\"frontmost\"");
      } else if (key == "locked") {
        scene_.set_locked(boolean(value, "\"locked\""));
      } else if (key == "session") {
        load_session(value);
      } else if (key == "permissions") {
        load_permissions(value);
      } else if (key == "eventSource") {
        scene_.event_source = boolean(value, "\"eventSource\"");
      } else if (key == "bundles") {
        load_bundles(value);
      } else if (key == "openFails") {
        for (const json::Value& url : array(value, "\"openFails\"")) {
          scene_.open_fails.push_back(string(url, "\"openFails\" entries"));
        }
      } else if (key == "pointer") {
        scene_.pointer = pair(value, "\"pointer\"");
      } else if (key == "secureInput") {
        const SecureInput held = secure_input(value, "\"secureInput\"");
        scene_.secure_input = held.on;
        scene_.secure_input_pid = held.pid;
      } else if (key == "heldModifiers") {
        for (const json::Value& name : array(value, "\"heldModifiers\"")) {
          const auto flag = desktop::modifier_flag_for(string(name, "\"heldModifiers\" entries"));
          if (!flag) fail("\"heldModifiers\" names an unknown modifier");
          scene_.held_flags |= *flag;
        }
      } else if (key == "axLatencyMs") {
        const double ms = number(value, "\"axLatencyMs\"");
        if (!(ms >= 0 && ms <= 60'000)) fail("\"axLatencyMs\" must be between 0 and 60000");
        scene_.ax_latency = std::chrono::nanoseconds(static_cast<std::int64_t>(ms * 1e6));
      } else if (key == "elements") {
        for (const json::Value& item : array(value, "\"elements\"")) {
          const json::Object& fields = object(item, "\"elements\" entries");
          if (!fields.contains("id") || !fields.contains("attributes")) {
            fail("\"elements\" entries need \"id\" and \"attributes\"");
          }
          declare(fields, std::nullopt);
        }
      } else if (key == "clipboard") {
        scene_.pasteboard = pasteboard(value, "\"clipboard\"");
      } else if (key == "keyboardLayout") {
        scene_.keyboard_layout = string(value, "\"keyboardLayout\"");
        if (!keyboard_layout(scene_.keyboard_layout)) {
          fail("\"keyboardLayout\" must be US, French, German, Dvorak or Russian");
        }
      } else if (key == "asciiCapableLayout") {
        scene_.ascii_capable_layout = string(value, "\"asciiCapableLayout\"");
        const std::optional<KeyboardLayout> layout = keyboard_layout(scene_.ascii_capable_layout);
        if (!layout || !layout->ascii_capable) {
          fail("\"asciiCapableLayout\" must be US, French, German or Dvorak");
        }
      } else if (key == "changes") {
        load_changes(value);
      } else if (key == "capture") {
        std::string why;
        auto script = load_capture_script(value, &why);
        if (!script) fail(why);
        scene_.capture = std::move(*script);
      } else {
        fail("unknown scene key \"" + key + "\"");
      }
    }
    check_main_display(scene_.displays);
    for (SimApp& app : scene_.apps()) give_owner(app);
    for (const auto& app : launched_) give_owner(*app);
    for (const auto& [pid, what] : changed_pids_) {
      const auto launches = [pid = pid](const auto& app) { return app->pid == pid; };
      if (!scene_.find_app(pid) && std::ranges::none_of(launched_, launches)) {
        fail(what + ": no app has pid " + std::to_string(pid));
      }
    }
    if (root.as_object().contains("locked") && root.as_object().contains("session")) {
      fail("\"locked\" and \"session\" exclude each other");
    }
    for (const SimElement& element : scene_.elements()) {
      if (!declared_.contains(&element)) {
        fail("element \"" + element.id + "\" is referenced but never declared");
      }
    }
    return std::move(scene_);
  }

 private:
  [[noreturn]] static void fail(std::string message) { throw LoadError{std::move(message)}; }

  static const json::Array& array(const json::Value& value, const std::string& what) {
    if (!value.is_array()) fail(what + " must be an array");
    return value.as_array();
  }
  static const json::Object& object(const json::Value& value, const std::string& what) {
    if (!value.is_object()) fail(what + " must be an object");
    return value.as_object();
  }
  static bool boolean(const json::Value& value, const std::string& what) {
    if (!value.is_bool()) fail(what + " must be true or false");
    return value.as_bool();
  }
  static double number(const json::Value& value, const std::string& what) {
    if (!value.is_number()) fail(what + " must be a number");
    return value.to_double();
  }
  static const std::string& string(const json::Value& value, const std::string& what) {
    if (!value.is_string()) fail(what + " must be a string");
    return value.as_string();
  }
  static std::optional<std::string> optional_string(const json::Object& object,
                                                    std::string_view key, const std::string& what) {
    const json::Value* value = object.find(key);
    if (!value || value->is_null()) return std::nullopt;
    return string(*value, what);
  }
  static std::int64_t integer(const json::Value& value, const std::string& what, std::int64_t low,
                              std::int64_t high) {
    const bool fits = (value.kind() == json::Value::Kind::kSigned && value.as_signed() >= low) ||
                      (value.kind() == json::Value::Kind::kUnsigned &&
                       value.as_unsigned() <= static_cast<std::uint64_t>(high));
    if (!fits || (value.kind() == json::Value::Kind::kSigned && value.as_signed() > high)) {
      fail(what + " must be an integer from " + std::to_string(low) + " to " +
           std::to_string(high));
    }
    return value.kind() == json::Value::Kind::kSigned
               ? value.as_signed()
               : static_cast<std::int64_t>(value.as_unsigned());
  }
  static Pid pid_of(const json::Value& value, const std::string& what) {
    return static_cast<Pid>(
        integer(value, what, std::numeric_limits<Pid>::min(), std::numeric_limits<Pid>::max()));
  }
  static AxError ax_error(const json::Value& value, const std::string& what) {
    return static_cast<AxError>(integer(value, what, std::numeric_limits<AxError>::min(),
                                        std::numeric_limits<AxError>::max()));
  }
  template <std::size_t N>
  static void check_keys(const json::Object& fields, const std::array<std::string_view, N>& known,
                         const std::string& what) {
    for (const auto& [key, value] : fields) {
      if (std::ranges::find(known, key) == known.end()) {
        fail(what + " has an unknown key \"" + key + "\"");
      }
    }
  }
  static desktop::Point pair(const json::Value& value, const std::string& what) {
    const json::Array& items = array(value, what);
    if (items.size() != 2 || !items[0].is_number() || !items[1].is_number()) {
      fail(what + " must be an array of two numbers");
    }
    return {items[0].to_double(), items[1].to_double()};
  }

  // `where` names the change that holds the list, if any.
  void load_displays(const json::Value& value, const std::string& where = {}) {
    if (value.is_null()) {
      scene_.display_list_fails = true;
      return;
    }
    for (const json::Value& item : array(value, "\"displays\"")) {
      const std::string what = where + "display " + std::to_string(scene_.displays.size());
      const json::Object& fields = object(item, what);
      check_keys(fields, kDisplayKeys, what);
      SimDisplay& display = scene_.displays.emplace_back();
      const json::Value* id = fields.find("id");
      if (!id) fail(what + " needs \"id\"");
      display.id = static_cast<desktop::DisplayId>(
          integer(*id, what + " \"id\"", 0, std::numeric_limits<desktop::DisplayId>::max()));
      const json::Value* bounds = fields.find("bounds");
      if (!bounds) fail(what + " needs \"bounds\"");
      const json::Array& box = array(*bounds, what + " \"bounds\"");
      if (box.size() != 4) fail(what + " \"bounds\" must hold x, y, width and height");
      display.bounds = {number(box[0], what + " \"bounds\""), number(box[1], what + " \"bounds\""),
                        number(box[2], what + " \"bounds\""), number(box[3], what + " \"bounds\"")};
      if (const json::Value* pixels = fields.find("pixelWidth"); pixels && !pixels->is_null()) {
        display.pixel_width = static_cast<std::uint64_t>(integer(
            *pixels, what + " \"pixelWidth\"", 0, std::numeric_limits<std::int64_t>::max()));
      }
      if (const json::Value* wide = fields.find("wideGamut")) {
        display.wide_gamut = boolean(*wide, what + " \"wideGamut\"");
      }
      if (const json::Value* main = fields.find("main")) {
        display.main = boolean(*main, what + " \"main\"");
      }
    }
  }

  // As on a Mac: while displays are attached, one of them is the main display, at (0, 0), and
  // no display is numbered 0.
  static void check_main_display(const std::vector<SimDisplay>& displays) {
    if (displays.empty()) return;
    std::size_t mains = 0;
    for (const SimDisplay& display : displays) {
      if (display.id == 0) fail("display identifiers must not be 0");
      if (!display.main) continue;
      ++mains;
      if (display.bounds.x != 0 || display.bounds.y != 0) {
        fail("the main display must be at (0, 0)");
      }
    }
    if (mains != 1) fail("exactly one display must be \"main\", not " + std::to_string(mains));
  }

  void load_apps(const json::Value& value) {
    std::size_t index = 0;
    for (const json::Value& item : array(value, "\"apps\"")) {
      const std::string what = "app " + std::to_string(index++);
      const json::Object& fields = object(item, what);
      load_app(fields, what, scene_.add_app(app_pid(fields, what)));
    }
  }

  static Pid app_pid(const json::Object& fields, const std::string& what) {
    const json::Value* pid = fields.find("pid");
    if (!pid) fail(what + " needs \"pid\"");
    return pid_of(*pid, what + " \"pid\"");
  }

  void load_app(const json::Object& fields, const std::string& what, SimApp& app) {
    check_keys(fields, kAppKeys, what);
    app.name = optional_string(fields, "name", what + " \"name\"");
    app.bundle_id = optional_string(fields, "bundleId", what + " \"bundleId\"");
    if (const json::Value* v = fields.find("hidden"))
      app.hidden = boolean(*v, what + " \"hidden\"");
    if (const json::Value* v = fields.find("policy")) {
      app.policy = integer(*v, what + " \"policy\"", 0, 2);
    }
    if (const json::Value* v = fields.find("terminated")) {
      app.terminated = boolean(*v, what + " \"terminated\"");
    }
    if (const json::Value* v = fields.find("activates")) {
      app.activates = boolean(*v, what + " \"activates\"");
    }
    if (const json::Value* v = fields.find("axDelayMs"))
      app.answer_time = answer_time(*v, what + " \"axDelayMs\"");
    if (const json::Value* v = fields.find("refusesObservers")) {
      app.refuses_observers = boolean(*v, what + " \"refusesObservers\"");
    }
    if (const json::Value* v = fields.find("quitAsks")) {
      const PlatformValue sheet = v->is_object() ? convert_object(v->as_object(), app.pid)
                                                 : PlatformValue(desktop::OtherValue{});
      const desktop::ElementHandle* element = sheet.element();
      if (!element) fail(what + " \"quitAsks\" must be an element or a reference to one");
      app.quit_asks = &Scene::referenced(*element);
    }
    if (const json::Value* v = fields.find("chromium")) app.chromium = chromium(*v, what);
    if (const json::Value* ax = fields.find("ax")) {
      if (!ax->is_object() || !ax->as_object().contains("attributes")) {
        fail(what + " \"ax\" must be an element object with \"attributes\"");
      }
      app.ax = &declare(ax->as_object(), app.pid);
    }
  }

  // {"buildMs", "animationMs"}: a Chromium-family browser.
  static SimChromium chromium(const json::Value& value, const std::string& app) {
    const std::string what = app + " \"chromium\"";
    SimChromium browser;
    for (const auto& [key, item] : object(value, what)) {
      if (key == "buildMs") {
        browser.build = std::chrono::milliseconds(integer(item, what + " \"buildMs\"", 0, 600'000));
      } else if (key == "animationMs") {
        browser.animation =
            std::chrono::milliseconds(integer(item, what + " \"animationMs\"", 0, 600'000));
      } else {
        fail(what + " has an unknown key \"" + key + "\"");
      }
    }
    return browser;
  }

  // Elements declared on their own belong to the application whose tree refers to them.
  static void give_owner(SimApp& app) {
    if (!app.ax) return;
    std::vector<const PlatformValue*> values;
    const auto visit = [&](SimElement& element) {
      for (const auto& [name, value] : element.attributes) values.push_back(&value);
    };
    visit(*app.ax);
    while (!values.empty()) {
      const PlatformValue* value = values.back();
      values.pop_back();
      if (const desktop::ElementHandle* handle = value->element()) {
        SimElement* element = static_cast<const ElementObject*>(handle->get())->element;
        if (element->pid) continue;
        element->pid = app.pid;
        visit(*element);
      } else if (const PlatformArray* items = value->array()) {
        for (const PlatformValue& item : *items) values.push_back(&item);
      } else if (const PlatformDictionary* entries = value->dictionary()) {
        for (const auto& [key, item] : *entries) values.push_back(&item);
      }
    }
  }

  // [{"before": n, one change}]: see docs/simulated-mac.md.
  void load_changes(const json::Value& value) {
    std::size_t index = 0;
    for (const json::Value& item : array(value, "\"changes\"")) {
      const std::string what = "change " + std::to_string(index++);
      const json::Object& fields = object(item, what);
      if (const json::Value* during = fields.find("during")) {
        load_timed_change(fields, *during, what);
        continue;
      }
      const json::Value* before = fields.find("before");
      const json::Value* after_events = fields.find("afterEvents");
      if (!before == !after_events || fields.size() != 2) {
        fail(what + " needs \"before\" or \"afterEvents\" and exactly one change");
      }
      SceneChange change;
      constexpr auto kMost = std::numeric_limits<std::int64_t>::max();
      if (before) {
        change.before =
            static_cast<std::uint64_t>(integer(*before, what + " \"before\"", 1, kMost));
      } else {
        change.after_events =
            static_cast<std::uint64_t>(integer(*after_events, what + " \"afterEvents\"", 1, kMost));
      }
      for (const auto& [key, detail] : fields) {
        if (key != "before" && key != "afterEvents") {
          change.apply = load_change(key, detail, what + " \"" + key + "\"");
        }
      }
      (before ? scene_.changes : scene_.event_changes).push_back(std::move(change));
    }
    std::stable_sort(
        scene_.changes.begin(), scene_.changes.end(),
        [](const SceneChange& a, const SceneChange& b) { return a.before < b.before; });
    std::stable_sort(
        scene_.event_changes.begin(), scene_.event_changes.end(),
        [](const SceneChange& a, const SceneChange& b) { return a.after_events < b.after_events; });
  }

  // {"during": n, "atMs": t, one change}.
  void load_timed_change(const json::Object& fields, const json::Value& during,
                         const std::string& what) {
    const json::Value* at = fields.find("atMs");
    if (!at || fields.size() != 3) {
      fail(what + " needs \"during\", \"atMs\" and exactly one change");
    }
    TimedSceneChange change;
    change.during = static_cast<std::uint64_t>(
        integer(during, what + " \"during\"", 1, std::numeric_limits<std::int64_t>::max()));
    change.at = std::chrono::milliseconds(integer(*at, what + " \"atMs\"", 0, 3'600'000));
    for (const auto& [key, detail] : fields) {
      if (key != "during" && key != "atMs") {
        change.apply = load_change(key, detail, what + " \"" + key + "\"");
      }
    }
    auto place = std::upper_bound(scene_.timed_changes.begin(), scene_.timed_changes.end(), change,
                                  [](const TimedSceneChange& a, const TimedSceneChange& b) {
                                    return a.during != b.during ? a.during < b.during : a.at < b.at;
                                  });
    scene_.timed_changes.insert(place, std::move(change));
  }

  std::function<void(Scene&)> load_change(const std::string& key, const json::Value& detail,
                                          const std::string& what) {
    if (key == "quit" || key == "hide" || key == "front") {
      const Pid pid = pid_of(detail, what);
      changed_pids_.emplace_back(pid, what);
      if (key == "quit") {
        return [pid](Scene& scene) { scene.quit(pid); };
      }
      if (key == "hide") {
        return [pid](Scene& scene) {
          if (SimApp* app = scene.find_app(pid)) app->hidden = true;
          scene.remove_windows_of(pid);
          if (scene.frontmost == pid) scene.frontmost.reset();
        };
      }
      return [pid](Scene& scene) {
        if (SimApp* app = scene.find_app(pid)) app->hidden = false;
        scene.frontmost = pid;
      };
    }
    if (key == "launch") {
      const json::Object& fields = object(detail, what);
      auto launched = std::make_shared<SimApp>();
      launched->pid = app_pid(fields, what);
      load_app(fields, what, *launched);
      launched_.push_back(launched);
      return [launched](Scene& scene) { scene.launch(*launched); };
    }
    if (key == "element") {
      const json::Object& fields = object(detail, what);
      const json::Value* id = fields.find("id");
      if (!id) fail(what + " needs \"id\"");
      const std::string& name = string(*id, what + " \"id\"");
      SimElement* element = scene_.find_element(name);
      if (!element) element = &scene_.add_element(name);
      std::vector<std::pair<std::string, PlatformValue>> attributes;
      bool gone = false;
      std::optional<AnswerTime> delay;
      for (const auto& [field, value] : fields) {
        if (field == "axDelayMs") {
          delay = answer_time(value, what + " \"axDelayMs\"");
        } else if (field == "attributes") {
          for (const auto& [attribute, item] : object(value, what + " \"attributes\"")) {
            attributes.emplace_back(attribute, convert(item, std::nullopt));
          }
        } else if (field == "gone") {
          gone = boolean(value, what + " \"gone\"");
        } else if (field != "id") {
          fail(what + " has an unknown key \"" + field + "\"");
        }
      }
      return [element, attributes, gone, delay](Scene&) {
        for (const auto& [attribute, item] : attributes) element->attributes.set(attribute, item);
        element->gone = gone;
        if (delay) element->answer_time = delay;
      };
    }
    if (key == "clipboard") {
      SimPasteboard copied = pasteboard(detail, what);
      return [copied](Scene& scene) { scene.pasteboard = copied; };
    }
    if (key == "windows") {
      std::optional<PlatformValue> windows =
          detail.is_null() ? std::nullopt : std::optional(convert(detail, {}));
      return [windows](Scene& scene) { scene.windows = windows; };
    }
    if (key == "displays") {
      Loader nested;
      nested.load_displays(detail, what + " ");
      check_main_display(nested.scene_.displays);
      return
          [list = nested.scene_.displays, fails = nested.scene_.display_list_fails](Scene& scene) {
            scene.displays = list;
            scene.display_list_fails = fails;
          };
    }
    if (key == "secureInput") {
      const SecureInput held = secure_input(detail, what);
      return [held](Scene& scene) {
        scene.secure_input = held.on;
        scene.secure_input_pid = held.pid;
      };
    }
    if (key == "locked") {
      const bool locked = boolean(detail, what);
      return [locked](Scene& scene) { scene.set_locked(locked); };
    }
    if (key == "permissions") {
      std::optional<bool> accessibility, screen_recording;
      for (const auto& [name, flag] : object(detail, what)) {
        if (name == "accessibility") {
          accessibility = boolean(flag, what + " \"accessibility\"");
        } else if (name == "screenRecording") {
          screen_recording = boolean(flag, what + " \"screenRecording\"");
        } else {
          fail(what + ": unknown permission \"" + name + "\"");
        }
      }
      return [accessibility, screen_recording](Scene& scene) {
        if (accessibility) scene.accessibility = *accessibility;
        if (screen_recording) scene.screen_recording = *screen_recording;
      };
    }
    fail(what + " is not a change the simulated Mac knows");
  }

  // Secure Event Input: the pid of the process holding it, true for on with nobody named,
  // false for off.
  struct SecureInput {
    bool on = false;
    std::optional<Pid> pid;
  };
  static SecureInput secure_input(const json::Value& value, const std::string& what) {
    if (value.is_bool()) return {value.as_bool(), std::nullopt};
    if (!value.is_number()) fail(what + " must be a pid or a boolean");
    return {true, pid_of(value, what)};
  }

  // An action's result alone (carried out when 0), or {"result", "performs", "answerMs"}.
  static SimAction sim_action(const json::Value& value, const std::string& what) {
    if (!value.is_object()) {
      const AxError result = ax_error(value, what);
      return {result, result == desktop::kAxSuccess, {}};
    }
    SimAction action;
    for (const auto& [key, item] : value.as_object()) {
      if (key == "result") {
        action.result = ax_error(item, what + " \"result\"");
      } else if (key == "performs") {
        action.performs = boolean(item, what + " \"performs\"");
      } else if (key == "answerMs") {
        action.reply = answer_time(item, what + " \"answerMs\"");
      } else {
        fail(what + " has an unknown key \"" + key + "\"");
      }
    }
    return action;
  }

  // A number of milliseconds, or "never".
  static AnswerTime answer_time(const json::Value& value, const std::string& what) {
    if (value.is_string() && value.as_string() == "never") return {{}, true};
    const double ms = value.is_number() ? value.to_double() : -1;
    if (!(ms >= 0 && ms <= 600'000)) {
      fail(what + " must be \"never\" or a number from 0 to 600000");
    }
    return {std::chrono::nanoseconds(static_cast<std::int64_t>(ms * 1e6)), false};
  }

  // {"text": string or null, "types": [marker types]}.
  static SimPasteboard pasteboard(const json::Value& value, const std::string& what) {
    SimPasteboard result;
    for (const auto& [key, item] : object(value, what)) {
      if (key == "text") {
        if (!item.is_null()) result.text = string(item, what + " \"text\"");
      } else if (key == "types") {
        for (const json::Value& type : array(item, what + " \"types\"")) {
          result.types.push_back(string(type, what + " \"types\" entries"));
        }
      } else {
        fail(what + " has an unknown key \"" + key + "\"");
      }
    }
    return result;
  }

  void load_session(const json::Value& value) {
    if (value.is_null()) {
      scene_.session = std::nullopt;
      return;
    }
    PlatformDictionary session;
    session.set("CGSSessionScreenIsLocked", convert(value, {}));
    scene_.session = PlatformValue(std::move(session));
  }

  void load_permissions(const json::Value& value) {
    for (const auto& [key, flag] : object(value, "\"permissions\"")) {
      if (key == "accessibility") {
        scene_.accessibility = boolean(flag, "\"permissions\" \"accessibility\"");
      } else if (key == "screenRecording") {
        scene_.screen_recording = boolean(flag, "\"permissions\" \"screenRecording\"");
      } else if (key == "screenRecordingPreflight") {
        scene_.screen_recording_preflight =
            boolean(flag, "\"permissions\" \"screenRecordingPreflight\"");
      } else {
        fail("unknown permission \"" + key + "\"");
      }
    }
  }

  void load_bundles(const json::Value& value) {
    for (const auto& [path, id] : object(value, "\"bundles\"")) {
      scene_.bundles.emplace_back(
          path, id.is_null() ? std::nullopt : std::optional(string(id, "bundle \"" + path + "\"")));
    }
  }

  // An element declaration: {"id", "attributes", "actions", "setErrors", "copyError",
  // "axDelayMs", "watch", "window", "minSize", "maxSize", "closeOrdersOut", "fillsOnOpen"}.
  SimElement& declare(const json::Object& fields, std::optional<Pid> owner) {
    SimElement* element = nullptr;
    if (const json::Value* id = fields.find("id")) {
      const std::string& name = string(*id, "an element \"id\"");
      element = scene_.find_element(name);
      if (element && declared_.contains(element))
        fail("element \"" + name + "\" is declared twice");
      if (!element) element = &scene_.add_element(name);
    } else {
      element = &scene_.add_element();
    }
    declared_.insert(element);
    element->pid = owner;
    const std::string what =
        element->id.empty() ? std::string("an element") : "element \"" + element->id + "\"";
    for (const auto& [key, value] : fields) {
      if (key == "attributes") {
        for (const auto& [name, attribute] : object(value, what + " \"attributes\"")) {
          element->attributes.set(name, convert(attribute, owner));
        }
      } else if (key == "actions") {
        for (const auto& [name, action] : object(value, what + " \"actions\"")) {
          element->actions[name] = sim_action(action, what + " \"actions\" \"" + name + "\"");
        }
      } else if (key == "setErrors" || key == "copyError") {
        auto& table = key == "setErrors" ? element->set_errors : element->copy_errors;
        for (const auto& [name, error] : object(value, what + " \"" + key + "\"")) {
          table[name] = ax_error(error, what + " \"" + key + "\" \"" + name + "\"");
        }
      } else if (key == "axDelayMs") {
        element->answer_time = answer_time(value, what + " \"axDelayMs\"");
      } else if (key == "watch") {
        for (const json::Value& name : array(value, what + " \"watch\"")) {
          element->watched.insert(string(name, what + " \"watch\" entries"));
        }
      } else if (key == "window") {
        // As kCGNullWindowID, 0 numbers no window.
        const std::int64_t number =
            integer(value, what + " \"window\"", 0, std::numeric_limits<std::uint32_t>::max());
        if (number == 0) fail(what + " \"window\" must not be 0");
        element->window = static_cast<desktop::WindowId>(number);
      } else if (key == "minSize" || key == "maxSize") {
        const desktop::Point wh = pair(value, what + " \"" + key + "\"");
        (key == "minSize" ? element->min_size : element->max_size) = desktop::Size{wh.x, wh.y};
      } else if (key == "closeOrdersOut") {
        element->close_orders_out = boolean(value, what + " \"closeOrdersOut\"");
      } else if (key == "fillsOnOpen") {
        element->fills_on_open = boolean(value, what + " \"fillsOnOpen\"");
      } else if (key != "id") {
        fail(what + " has an unknown key \"" + key + "\"");
      }
    }
    return *element;
  }

  // Any JSON value as the platform value of its kind.
  PlatformValue convert(const json::Value& value, std::optional<Pid> owner) {
    switch (value.kind()) {
      case json::Value::Kind::kNull:
        return desktop::OtherValue{"null"};
      case json::Value::Kind::kNumberText:  // never read from a scene
        break;
      case json::Value::Kind::kBool:
        return value.as_bool();
      case json::Value::Kind::kUnsigned:
        if (value.as_unsigned() <=
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
          return Number(static_cast<std::int64_t>(value.as_unsigned()));
        }
        return Number(static_cast<double>(value.as_unsigned()));
      case json::Value::Kind::kSigned:
        return Number(value.as_signed());
      case json::Value::Kind::kDouble:
        return Number(value.as_double());
      case json::Value::Kind::kString:
        return value.as_string();
      case json::Value::Kind::kArray: {
        PlatformArray items;
        for (const json::Value& item : value.as_array()) items.push_back(convert(item, owner));
        return items;
      }
      case json::Value::Kind::kObject:
        return convert_object(value.as_object(), owner);
    }
    return desktop::OtherValue{};
  }

  PlatformValue convert_object(const json::Object& fields, std::optional<Pid> owner) {
    if (fields.contains("attributes")) return Scene::ref(declare(fields, owner));
    if (fields.size() == 1) {
      const auto& [key, value] = *fields.begin();
      if (key == "ref") {
        const std::string& name = string(value, "\"ref\"");
        SimElement* element = scene_.find_element(name);
        return Scene::ref(element ? *element : scene_.add_element(name));
      }
      if (key == "point") return pair(value, "\"point\"");
      if (key == "size") {
        const desktop::Point wh = pair(value, "\"size\"");
        return desktop::Size{wh.x, wh.y};
      }
    }
    PlatformDictionary dictionary;
    for (const auto& [key, value] : fields) dictionary.set(key, convert(value, owner));
    return dictionary;
  }

  Scene scene_;
  std::set<const SimElement*> declared_;
  std::vector<std::pair<Pid, std::string>> changed_pids_;  // with the change that names each
  std::vector<std::shared_ptr<SimApp>> launched_;
};

}  // namespace

std::optional<Scene> load_scene(const json::Value& scene, std::string* error) {
  try {
    return Loader().load(scene);
  } catch (const LoadError& failure) {
    if (error) *error = failure.message;
    return std::nullopt;
  }
}

std::optional<Scene> load_scene_text(std::string_view text, std::string* error) {
  json::ParseError parse_error;
  std::optional<json::Value> value = json::parse(text, &parse_error);
  if (!value) {
    if (error) {
      *error = "not JSON at byte " + std::to_string(parse_error.offset) + ": " + parse_error.reason;
    }
    return std::nullopt;
  }
  return load_scene(*value, error);
}

std::optional<Scene> load_scene_file(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  if (!file) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  text << file.rdbuf();
  std::optional<Scene> scene = load_scene_text(text.str(), error);
  if (!scene && error) *error = path + ": " + *error;
  return scene;
}

}  // namespace ombrix::sim
