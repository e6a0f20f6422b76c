#include "sim/scene_loader.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "json/reader.h"

namespace ombrix::sim {
namespace {

using macos::Number;
using macos::PlatformArray;
using macos::PlatformDictionary;
using macos::PlatformValue;

struct LoadError {
  std::string message;
};

class Loader {
 public:
  Scene load(const json::Value& root) {
    if (!root.is_object()) fail("the scene must be a JSON object");
    for (const auto& [key, value] : root.as_object()) {
      if (key == "displays") {
        load_displays(value);
      } else if (key == "windows") {
        scene_.windows = value.is_null() ? std::nullopt : std::optional(convert(value, {}));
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
      } else if (key == "axLatencyMs") {
        const double ms = number(value, "\"axLatencyMs\"");
        if (!(ms >= 0 && ms <= 60'000)) fail("\"axLatencyMs\" must be between 0 and 60000");
        scene_.ax_latency = std::chrono::nanoseconds(static_cast<std::int64_t>(ms * 1e6));
      } else if (key == "capture") {
        std::string why;
        auto script = load_capture_script(value, &why);
        if (!script) fail(why);
        scene_.capture = std::move(*script);
      } else {
        fail("unknown scene key \"" + key + "\"");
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
  static macos::Point pair(const json::Value& value, const std::string& what) {
    const json::Array& items = array(value, what);
    if (items.size() != 2 || !items[0].is_number() || !items[1].is_number()) {
      fail(what + " must be an array of two numbers");
    }
    return {items[0].to_double(), items[1].to_double()};
  }

  void load_displays(const json::Value& value) {
    if (value.is_null()) {
      scene_.display_list_fails = true;
      return;
    }
    for (const json::Value& item : array(value, "\"displays\"")) {
      const std::string what = "display " + std::to_string(scene_.displays.size());
      const json::Object& fields = object(item, what);
      SimDisplay& display = scene_.displays.emplace_back();
      const json::Value* id = fields.find("id");
      if (!id) fail(what + " needs \"id\"");
      display.id = static_cast<macos::DisplayId>(
          integer(*id, what + " \"id\"", 0, std::numeric_limits<macos::DisplayId>::max()));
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
      if (const json::Value* main = fields.find("main")) {
        display.main = boolean(*main, what + " \"main\"");
      }
    }
  }

  void load_apps(const json::Value& value) {
    std::size_t index = 0;
    for (const json::Value& item : array(value, "\"apps\"")) {
      const std::string what = "app " + std::to_string(index++);
      const json::Object& fields = object(item, what);
      const json::Value* pid = fields.find("pid");
      if (!pid) fail(what + " needs \"pid\"");
      SimApp& app = scene_.add_app(pid_of(*pid, what + " \"pid\""));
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
      if (const json::Value* ax = fields.find("ax")) {
        if (!ax->is_object() || !ax->as_object().contains("attributes")) {
          fail(what + " \"ax\" must be an element object with \"attributes\"");
        }
        app.ax = &declare(ax->as_object(), app.pid);
      }
    }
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

  // An element declaration: {"id", "attributes", "actions", "setErrors", "copyError"}.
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
      } else if (key == "actions" || key == "setErrors" || key == "copyError") {
        auto& table = key == "actions"     ? element->actions
                      : key == "setErrors" ? element->set_errors
                                           : element->copy_errors;
        for (const auto& [name, error] : object(value, what + " \"" + key + "\"")) {
          table[name] = ax_error(error, what + " \"" + key + "\" \"" + name + "\"");
        }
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
        return macos::OtherValue{"null"};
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
    return macos::OtherValue{};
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
        const macos::Point wh = pair(value, "\"size\"");
        return macos::Size{wh.x, wh.y};
      }
    }
    PlatformDictionary dictionary;
    for (const auto& [key, value] : fields) dictionary.set(key, convert(value, owner));
    return dictionary;
  }

  Scene scene_;
  std::set<const SimElement*> declared_;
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
