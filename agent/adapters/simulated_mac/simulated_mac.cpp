#include "adapters/simulated_mac/simulated_mac.h"

#include "adapters/simulated_mac/sim_event.h"

namespace ombrix::sim {
namespace {

// Each element handed out is an object of its own, as on a Mac: a messaging timeout set on it
// holds for it alone, not for other objects of the same element.
void retain_element(const void* ref) noexcept {
  auto* object = static_cast<ElementObject*>(const_cast<void*>(ref));
  ++object->references;
  ++object->element->references;
}
void release_element(const void* ref) noexcept {
  auto* object = static_cast<ElementObject*>(const_cast<void*>(ref));
  --object->element->references;
  if (--object->references == 0) delete object;
}
constexpr desktop::RefCounting kElementCounting{retain_element, release_element};

void retain_app(const void* ref) noexcept {
  ++static_cast<SimApp*>(const_cast<void*>(ref))->references;
}
void release_app(const void* ref) noexcept {
  --static_cast<SimApp*>(const_cast<void*>(ref))->references;
}
constexpr desktop::RefCounting kAppCounting{retain_app, release_app};

// Rebuilds a value with every element handle replaced by `rebind` of it.
template <typename Rebind>
desktop::PlatformValue rebind_elements(const desktop::PlatformValue& value, Rebind rebind) {
  if (const auto* element = value.element()) return rebind(*element);
  if (const auto* items = value.array()) {
    desktop::PlatformArray out;
    out.reserve(items->size());
    for (const auto& item : *items) out.push_back(rebind_elements(item, rebind));
    return out;
  }
  if (const auto* entries = value.dictionary()) {
    desktop::PlatformDictionary out;
    for (const auto& [key, item] : *entries) out.set(key, rebind_elements(item, rebind));
    return out;
  }
  return value;
}

}  // namespace

SimulatedMac::SimulatedMac(Scene scene) : scene_(std::move(scene)) {
  system_wide_ = &scene_.add_element();
  system_wide_->system_wide = true;
}

SimulatedMac::~SimulatedMac() = default;

long SimulatedMac::live_elements() const {
  long total = 0;
  for (const SimElement& element : scene_.elements()) total += element.references.load();
  return total;
}

long SimulatedMac::live_applications() const {
  long total = 0;
  for (const SimApp& app : scene_.apps()) total += app.references.load();
  return total;
}

void SimulatedMac::round_trip() {
  apply_timed_changes();
  ++round_trips_;
  if (scene_.ax_latency.count() > 0) clock_->sleep_for(scene_.ax_latency);
}

void SimulatedMac::begin_request() {
  ++requests_;
  std::vector<SceneChange>& changes = scene_.changes;
  while (next_change_ < changes.size() && changes[next_change_].before <= requests_) {
    changes[next_change_++].apply(scene_);
  }
  request_began_ = clock_->now();
  apply_timed_changes();
}

void SimulatedMac::apply_timed_changes() {
  std::vector<TimedSceneChange>& changes = scene_.timed_changes;
  while (next_timed_change_ < changes.size()) {
    const TimedSceneChange& change = changes[next_timed_change_];
    // One due during an earlier request that made no call after its time is made now.
    const bool due = change.during < requests_ ||
                     (change.during == requests_ && clock_->now() - request_began_ >= change.at);
    if (!due) return;
    ++next_timed_change_;
    change.apply(scene_);
    ++notifications_posted_;
    if (notification_listener_) notification_listener_();
  }
}

desktop::ElementHandle SimulatedMac::counted(SimElement& element) {
  return desktop::ElementHandle::retain(new ElementObject{&element, std::nullopt, {0}},
                                        kElementCounting);
}

desktop::ApplicationHandle SimulatedMac::counted(SimApp& app) {
  return desktop::ApplicationHandle::retain(&app, kAppCounting);
}

desktop::PlatformValue SimulatedMac::exported(const desktop::PlatformValue& value) {
  // Values in the scene hold scene references to elements.
  return rebind_elements(value, [this](const desktop::ElementHandle& element) {
    return counted(element_of(element));
  });
}

desktop::PlatformValue SimulatedMac::internal(const desktop::PlatformValue& value) {
  return rebind_elements(
      value, [](const desktop::ElementHandle& element) { return Scene::ref(element_of(element)); });
}

ElementObject& SimulatedMac::object_of(const desktop::ElementHandle& handle) {
  return *static_cast<ElementObject*>(const_cast<void*>(handle.get()));
}

SimElement& SimulatedMac::element_of(const desktop::ElementHandle& handle) {
  return *object_of(handle).element;
}

SimApp& SimulatedMac::app_of(const desktop::ApplicationHandle& handle) {
  return *static_cast<SimApp*>(const_cast<void*>(handle.get()));
}

}  // namespace ombrix::sim
