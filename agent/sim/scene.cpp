#include "sim/scene.h"

#include <algorithm>

namespace ombrix::sim {
namespace {

// Scene references are held by the scene itself, which owns the elements.
void keep(const void*) noexcept {}
constexpr macos::RefCounting kSceneReference{keep, keep};

}  // namespace

SimElement& Scene::add_element(std::string id) {
  SimElement& element = elements_.emplace_back();
  element.id = std::move(id);
  return element;
}

SimElement* Scene::find_element(std::string_view id) {
  auto found = std::find_if(elements_.begin(), elements_.end(),
                            [&](const SimElement& element) { return element.id == id; });
  return found == elements_.end() ? nullptr : &*found;
}

macos::ElementHandle Scene::ref(SimElement& element) {
  return macos::ElementHandle::adopt(&element, kSceneReference);
}

SimApp& Scene::add_app(Pid pid) {
  SimApp& app = apps_.emplace_back();
  app.pid = pid;
  return app;
}

SimApp& Scene::launch(const SimApp& launched) {
  SimApp& app = add_app(launched.pid);
  app.name = launched.name;
  app.bundle_id = launched.bundle_id;
  app.hidden = launched.hidden;
  app.policy = launched.policy;
  app.activates = launched.activates;
  app.answer_time = launched.answer_time;
  app.ax = launched.ax;
  return app;
}

SimApp* Scene::find_app(Pid pid) {
  auto found =
      std::find_if(apps_.begin(), apps_.end(), [&](const SimApp& app) { return app.pid == pid; });
  return found == apps_.end() ? nullptr : &*found;
}

void Scene::set_locked(bool locked) {
  macos::PlatformDictionary session_dictionary;
  session_dictionary.set("CGSSessionScreenIsLocked", locked);
  session = macos::PlatformValue(std::move(session_dictionary));
}

void Scene::remove_windows_of(Pid pid) {
  const macos::PlatformArray* list = windows ? windows->array() : nullptr;
  if (!list) return;
  macos::PlatformArray kept;
  for (const macos::PlatformValue& window : *list) {
    const macos::PlatformDictionary* fields = window.dictionary();
    const macos::PlatformValue* owner = fields ? fields->find("kCGWindowOwnerPID") : nullptr;
    if (!owner || !owner->number() || owner->number()->to_int64() != pid) kept.push_back(window);
  }
  windows = macos::PlatformValue(std::move(kept));
}

}  // namespace ombrix::sim
