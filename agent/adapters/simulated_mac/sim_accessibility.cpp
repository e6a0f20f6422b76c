// The simulated Mac's accessibility service.

#include "adapters/simulated_mac/simulated_mac.h"
#include "ports/ax_names.h"
#include "ports/window_info.h"

namespace ombrix::sim {
namespace {

using desktop::AxError;

// A Mac's messaging timeout when neither the element nor the process sets one.
constexpr std::chrono::seconds kDefaultMessagingTimeout{6};

json::Value text_or_null(const desktop::PlatformValue* value) {
  if (value && value->string()) return *value->string();
  return nullptr;
}

// Values that get set are booleans and strings; anything else is logged by kind.
json::Value loggable(const desktop::PlatformValue& value) {
  if (const auto* text = value.string()) return *text;
  if (const auto* flag = value.boolean()) return *flag;
  if (const auto* number = value.number()) return number->to_double();
  // A window's new place and size, in the form a scene gives them.
  const auto pair = [](const char* kind, double first, double second) {
    json::Object object;
    object.set(kind, json::Array{first, second});
    return json::Value(std::move(object));
  };
  if (const auto point = value.point()) return pair("point", point->x, point->y);
  if (const auto size = value.size()) return pair("size", size->width, size->height);
  return json::Object{};
}

}  // namespace

json::Object SimulatedMac::element_record(std::string_view kind, const SimElement& element) {
  json::Object record;
  record.set("record", kind);
  record.set("element", element.id.empty() ? json::Value() : json::Value(element.id));
  record.set("role", text_or_null(element.attributes.find(desktop::ax_attribute::kRole)));
  record.set("pid", element.pid ? json::Value(*element.pid) : json::Value());
  return record;
}

SimElement& SimulatedMac::application_element(desktop::Pid pid) {
  SimApp* app = scene_.find_app(pid);
  if (app && app->ax) return *app->ax;
  SimElement*& element = unknown_app_elements_[pid];
  if (!element) {
    element = &scene_.add_element();
    element->pid = pid;
  }
  return *element;
}

std::chrono::nanoseconds SimulatedMac::timeout_of(const ElementObject& object) const {
  if (object.timeout) return *object.timeout;
  if (system_wide_->timeout) return *system_wide_->timeout;
  return kDefaultMessagingTimeout;
}

AxError SimulatedMac::answer(const SimApp* app, const std::optional<AnswerTime>& own,
                             std::chrono::nanoseconds timeout) {
  if (!scene_.accessibility) return desktop::kAxApiDisabled;
  if (app && app->terminated) return desktop::kAxInvalidElement;
  const AnswerTime time = own ? *own : app ? app->answer_time : AnswerTime{};
  return wait_for(time, timeout);
}

AxError SimulatedMac::wait_for(const AnswerTime& time, std::chrono::nanoseconds timeout) {
  if (time.never || time.delay > timeout) {
    clock_->sleep_for(timeout);
    return desktop::kAxCannotComplete;
  }
  if (time.delay.count() > 0) clock_->sleep_for(time.delay);
  return desktop::kAxSuccess;
}

AxError SimulatedMac::answer(const ElementObject& object) {
  const SimElement& element = *object.element;
  if (element.gone && scene_.accessibility) return desktop::kAxInvalidElement;
  return answer(element.pid ? scene_.find_app(*element.pid) : nullptr, element.answer_time,
                timeout_of(object));
}

void SimulatedMac::note_request(const SimElement& element, std::string_view attribute) {
  if (!element.watched.contains(attribute)) return;
  json::Object record = element_record("read", element);
  record.set("attribute", attribute);
  log_.append(std::move(record));
}

desktop::AttributeRead SimulatedMac::read(SimElement& element, std::string_view attribute) {
  if (auto error = element.copy_errors.find(attribute); error != element.copy_errors.end()) {
    return {error->second, std::nullopt};
  }
  const desktop::PlatformValue* value = element.attributes.find(attribute);
  if (!value) return {desktop::kAxAttributeUnsupported, std::nullopt};
  if (attribute == "AXChildren" &&
      (web_area_unbuilt(element) || (element.fills_on_open && !element.opened))) {
    return {desktop::kAxSuccess, desktop::PlatformValue(desktop::PlatformArray{})};
  }
  if (auto animated = element.animations.find(attribute); animated != element.animations.end()) {
    if (auto between = animation_frame(animated->second, *value))
      return {desktop::kAxSuccess, *between};
    element.animations.erase(animated);
  }
  return {desktop::kAxSuccess, exported(*value)};
}

const SimChromium* SimulatedMac::chromium_of(const SimElement& element) {
  SimApp* app = element.pid ? scene_.find_app(*element.pid) : nullptr;
  return app && app->chromium ? &*app->chromium : nullptr;
}

bool SimulatedMac::web_area_unbuilt(const SimElement& element) {
  const SimChromium* browser = chromium_of(element);
  if (!browser) return false;
  const desktop::PlatformValue* role = element.attributes.find("AXRole");
  if (!role || !role->string() || *role->string() != "AXWebArea") return false;
  return !browser->enhanced_since || clock_->now() < *browser->enhanced_since + browser->build;
}

std::optional<desktop::PlatformValue> SimulatedMac::animation_frame(
    const SimAnimation& animation, const desktop::PlatformValue& to) {
  const auto elapsed = clock_->now() - animation.start;
  if (elapsed >= animation.duration) return std::nullopt;
  const double part = std::chrono::duration<double>(elapsed) / animation.duration;
  const auto step = [part](double a, double b) { return a + (b - a) * part; };
  if (const auto from = animation.from.point(), end = to.point(); from && end) {
    return desktop::Point{step(from->x, end->x), step(from->y, end->y)};
  }
  if (const auto from = animation.from.size(), end = to.size(); from && end) {
    return desktop::Size{step(from->width, end->width), step(from->height, end->height)};
  }
  return std::nullopt;
}

// A Chromium-family application starts building its web tree when AXEnhancedUserInterface is
// set on it, and animates its window moves while it is on.
void SimulatedMac::note_enhanced_interface(SimElement& element, std::string_view attribute,
                                           const desktop::PlatformValue& value) {
  SimApp* app = element.pid ? scene_.find_app(*element.pid) : nullptr;
  if (!app || !app->chromium || attribute != "AXEnhancedUserInterface" ||
      &application_element(app->pid) != &element) {
    return;
  }
  const bool on = value.boolean() && *value.boolean();
  if (!on) {
    app->chromium->enhanced_since.reset();
  } else if (!app->chromium->enhanced_since) {
    app->chromium->enhanced_since = clock_->now();
  }
}

void SimulatedMac::start_animation(SimElement& element, std::string_view attribute) {
  const SimChromium* browser = chromium_of(element);
  if (!element.window || !browser || !browser->enhanced_since || browser->animation.count() == 0 ||
      (attribute != "AXPosition" && attribute != "AXSize")) {
    return;
  }
  const desktop::PlatformValue* now = element.attributes.find(attribute);
  if (!now) return;
  auto running = element.animations.find(attribute);
  desktop::PlatformValue from = *now;
  if (running != element.animations.end()) {
    if (auto between = animation_frame(running->second, *now)) from = *between;
  }
  element.animations.insert_or_assign(
      std::string(attribute), SimAnimation{std::move(from), clock_->now(), browser->animation});
}

bool SimulatedMac::is_process_trusted() {
  return scene_.accessibility;
}

desktop::ElementHandle SimulatedMac::create_application(desktop::Pid pid) {
  return counted(application_element(pid));
}

desktop::ElementHandle SimulatedMac::create_system_wide() {
  return counted(*system_wide_);
}

// Zero gives the object back to the process default, and on the system-wide element gives
// the process back the platform's default.
AxError SimulatedMac::set_messaging_timeout(const desktop::ElementHandle& element, float seconds) {
  if (!element || !(seconds >= 0)) return desktop::kAxIllegalArgument;
  ElementObject& object = object_of(element);
  std::optional<std::chrono::nanoseconds>& timeout =
      object.element->system_wide ? object.element->timeout : object.timeout;
  if (seconds == 0) {
    timeout.reset();
  } else {
    timeout = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(static_cast<double>(seconds)));
  }
  return desktop::kAxSuccess;
}

// AXFrontmost set to true on an application element brings the application forward from any
// process, unless it does not activate.
void SimulatedMac::bring_forward_on_request(SimElement& element, std::string_view attribute,
                                            const desktop::PlatformValue& value) {
  const bool* front = value.boolean();
  if (attribute != desktop::ax_attribute::kFrontmost || !front || !*front || !element.pid) return;
  SimApp* app = scene_.find_app(*element.pid);
  if (app && app->activates && &application_element(app->pid) == &element) {
    scene_.frontmost = app->pid;
    app->hidden = false;
  }
}

desktop::AttributeRead SimulatedMac::copy_attribute_value(const desktop::ElementHandle& element,
                                                          std::string_view attribute) {
  round_trip();
  if (!element) return {desktop::kAxIllegalArgument, std::nullopt};
  SimElement& target = element_of(element);
  note_request(target, attribute);
  if (const AxError refused = answer(object_of(element)); refused != desktop::kAxSuccess)
    return {refused, std::nullopt};
  return read(target, attribute);
}

std::vector<desktop::AttributeRead> SimulatedMac::copy_multiple_attribute_values(
    const desktop::ElementHandle& element, std::span<const std::string> attributes) {
  round_trip();
  SimElement* target = element ? &element_of(element) : nullptr;
  // Most scenes watch nothing; a batch then logs nothing.
  if (target && !target->watched.empty()) {
    for (const std::string& attribute : attributes) note_request(*target, attribute);
  }
  const AxError refused = target ? answer(object_of(element)) : desktop::kAxIllegalArgument;
  std::vector<desktop::AttributeRead> reads;
  reads.reserve(attributes.size());
  for (const std::string& attribute : attributes) {
    reads.push_back(refused == desktop::kAxSuccess ? read(*target, attribute)
                                                   : desktop::AttributeRead{refused, std::nullopt});
  }
  return reads;
}

AxError SimulatedMac::set_attribute_value(const desktop::ElementHandle& element,
                                          std::string_view attribute,
                                          const desktop::PlatformValue& value) {
  round_trip();
  if (!element) return desktop::kAxIllegalArgument;
  SimElement& target = element_of(element);
  if (const AxError refused = answer(object_of(element)); refused != desktop::kAxSuccess) {
    return refused;
  }
  AxError result = desktop::kAxSuccess;
  if (auto error = target.set_errors.find(attribute); error != target.set_errors.end()) {
    result = error->second;
  }
  if (result == desktop::kAxSuccess) {
    start_animation(target, attribute);
    target.attributes.set(std::string(attribute), internal(window_takes(target, attribute, value)));
    note_enhanced_interface(target, attribute, value);
    if (target.window) follow_window_element(target, attribute);
    bring_forward_on_request(target, attribute, value);
  }
  json::Object record = element_record("setValue", target);
  record.set("attribute", attribute);
  record.set("value", loggable(value));
  record.set("result", result);
  log_.append(std::move(record));
  return result;
}

AxError SimulatedMac::perform_action(const desktop::ElementHandle& element,
                                     std::string_view action) {
  round_trip();
  if (!element) return desktop::kAxIllegalArgument;
  const ElementObject& object = object_of(element);
  SimElement& target = *object.element;
  if (const AxError refused = answer(object); refused != desktop::kAxSuccess) return refused;
  auto found = target.actions.find(action);
  const SimAction unsupported{desktop::kAxActionUnsupported, false, {}};
  const SimAction& performed = found == target.actions.end() ? unsupported : found->second;
  json::Object record = element_record("action", target);
  record.set("action", action);
  record.set("performed", performed.performs);
  if (performed.performs) {
    window_action(target, action);
    if (action == "AXPress") target.opened = true;
  }
  // The application replies once the action's work is done, or not before the timeout.
  AxError result = wait_for(performed.reply, timeout_of(object));
  if (result == desktop::kAxSuccess) result = performed.result;
  record.set("result", result);
  log_.append(std::move(record));
  return result;
}

desktop::ElementAtPosition SimulatedMac::copy_element_at_position(
    const desktop::ElementHandle& system_wide, float x, float y) {
  round_trip();
  if (!scene_.accessibility) return {desktop::kAxApiDisabled, {}};
  if (!system_wide || !element_of(system_wide).system_wide)
    return {desktop::kAxIllegalArgument, {}};
  const desktop::PlatformArray* windows = scene_.windows ? scene_.windows->array() : nullptr;
  if (windows) {
    // The frontmost normal-layer window under the point owns the element there.
    for (const desktop::PlatformValue& window : *windows) {
      const desktop::PlatformDictionary* fields = window.dictionary();
      if (!fields) continue;
      const desktop::PlatformValue* layer = fields->find(desktop::window_info::kLayer);
      const desktop::PlatformValue* owner = fields->find(desktop::window_info::kOwnerPid);
      const desktop::PlatformValue* bounds = fields->find(desktop::window_info::kBounds);
      if (!layer || !layer->number() || layer->number()->to_int64() != 0) continue;
      if (!owner || !owner->number() || !owner->number()->to_int64() || !bounds) continue;
      const std::optional<desktop::Rect> rect = rect_from_dictionary(*bounds);
      if (!rect || !rect->contains({static_cast<double>(x), static_cast<double>(y)})) continue;
      const auto pid = static_cast<desktop::Pid>(*owner->number()->to_int64());
      // The application under the point is the one asked.
      const AxError refused =
          answer(scene_.find_app(pid), std::nullopt, timeout_of(object_of(system_wide)));
      if (refused != desktop::kAxSuccess) return {refused, {}};
      return {desktop::kAxSuccess, counted(application_element(pid))};
    }
  }
  return {desktop::kAxNoValue, {}};
}

desktop::ElementWindow SimulatedMac::get_window(const desktop::ElementHandle& element) {
  round_trip();
  if (!element) return {desktop::kAxIllegalArgument, 0};
  const ElementObject& object = object_of(element);
  const SimElement& target = *object.element;
  if (const AxError refused = answer(object); refused != desktop::kAxSuccess) return {refused, 0};
  if (!target.window) return {desktop::kAxFailure, 0};
  return {desktop::kAxSuccess, *target.window};
}

desktop::ElementPid SimulatedMac::get_pid(const desktop::ElementHandle& element) {
  if (!element) return {desktop::kAxIllegalArgument, 0};
  const SimElement& target = element_of(element);
  if (!target.pid) return {desktop::kAxInvalidElement, 0};
  return {desktop::kAxSuccess, *target.pid};
}

namespace {

void retain_observer(const void* ref) noexcept {
  ++static_cast<SimObserver*>(const_cast<void*>(ref))->references;
}
void release_observer(const void* ref) noexcept {
  auto* observer = static_cast<SimObserver*>(const_cast<void*>(ref));
  if (--observer->references > 0) return;
  --*observer->live;
  delete observer;
}
constexpr desktop::RefCounting kObserverCounting{retain_observer, release_observer};

}  // namespace

desktop::ObserverCreate SimulatedMac::create_observer(desktop::Pid pid) {
  if (!is_process_trusted()) return {desktop::kAxApiDisabled, {}};
  if (pid <= 0) return {desktop::kAxIllegalArgument, {}};
  ++live_observers_;
  auto* observer = new SimObserver{pid, false, 0, &live_observers_, {0}};
  return {desktop::kAxSuccess, desktop::ObserverHandle::retain(observer, kObserverCounting)};
}

desktop::AxError SimulatedMac::add_notification(const desktop::ObserverHandle& observer,
                                                const desktop::ElementHandle& element,
                                                std::string_view notification) {
  round_trip();
  if (!observer || !element || notification.empty()) return desktop::kAxIllegalArgument;
  const ElementObject& object = object_of(element);
  if (const AxError refused = answer(object); refused != desktop::kAxSuccess) return refused;
  const SimApp* app = object.element->pid ? scene_.find_app(*object.element->pid) : nullptr;
  if (app != nullptr && app->refuses_observers) return desktop::kAxNotificationUnsupported;
  auto& target = *static_cast<SimObserver*>(const_cast<void*>(observer.get()));
  if (!target.registered) target.posted_before = notifications_posted_;
  target.registered = true;
  return desktop::kAxSuccess;
}

std::uint64_t SimulatedMac::notifications_received(const desktop::ObserverHandle& observer) {
  apply_timed_changes();
  const auto& target = *static_cast<const SimObserver*>(observer.get());
  return target.registered ? notifications_posted_ - target.posted_before : 0;
}

}  // namespace ombrix::sim
