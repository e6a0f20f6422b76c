#include "adapters/simulated_mac/scene.h"

#include <algorithm>

#include "ports/window_info.h"

namespace ombrix::sim {
namespace {

// Scene references are held by the scene itself, which owns the elements.
void keep(const void*) noexcept {}
constexpr desktop::RefCounting kSceneReference{keep, keep};

}  // namespace

SimElement& Scene::add_element(std::string id) {
  SimElement& element = elements_.emplace_back();
  element.id = std::move(id);
  element_ids_.try_emplace(element.id, &element);
  return element;
}

SimElement* Scene::find_element(std::string_view id) {
  const auto found = element_ids_.find(id);
  return found == element_ids_.end() ? nullptr : found->second;
}

desktop::ElementHandle Scene::ref(SimElement& element) {
  return desktop::ElementHandle::adopt(&element.scene_object, kSceneReference);
}

SimElement& Scene::referenced(const desktop::ElementHandle& handle) {
  return *static_cast<ElementObject*>(const_cast<void*>(handle.get()))->element;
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
  app.chromium = launched.chromium;
  return app;
}

SimApp* Scene::find_app(Pid pid) {
  auto found =
      std::find_if(apps_.begin(), apps_.end(), [&](const SimApp& app) { return app.pid == pid; });
  return found == apps_.end() ? nullptr : &*found;
}

void Scene::set_locked(bool locked) {
  desktop::PlatformDictionary session_dictionary;
  session_dictionary.set("CGSSessionScreenIsLocked", locked);
  session = desktop::PlatformValue(std::move(session_dictionary));
}

void Scene::quit(Pid pid) {
  for (SimApp& app : apps_) {
    if (app.pid == pid) app.terminated = true;
  }
  remove_windows_of(pid);
  if (frontmost == pid) frontmost.reset();
}

void Scene::remove_windows_of(Pid pid) {
  const desktop::PlatformArray* list = windows ? windows->array() : nullptr;
  if (!list) return;
  desktop::PlatformArray kept;
  for (const desktop::PlatformValue& window : *list) {
    const desktop::PlatformDictionary* fields = window.dictionary();
    const desktop::PlatformValue* owner =
        fields ? fields->find(desktop::window_info::kOwnerPid) : nullptr;
    if (!owner || !owner->number() || owner->number()->to_int64() != pid) kept.push_back(window);
  }
  windows = desktop::PlatformValue(std::move(kept));
}

namespace {

bool is_window(const desktop::PlatformValue& entry, desktop::WindowId window) {
  const desktop::PlatformDictionary* fields = entry.dictionary();
  const desktop::PlatformValue* number =
      fields ? fields->find(desktop::window_info::kNumber) : nullptr;
  return number && number->number() && number->number()->to_int64() == std::int64_t{window};
}

// Takes the window's dictionary out of `list`, if it is there.
std::optional<desktop::PlatformValue> take_window(desktop::PlatformArray& list,
                                                  desktop::WindowId window) {
  auto found = std::find_if(list.begin(), list.end(), [&](const desktop::PlatformValue& entry) {
    return is_window(entry, window);
  });
  if (found == list.end()) return std::nullopt;
  desktop::PlatformValue taken = std::move(*found);
  list.erase(found);
  return taken;
}

}  // namespace

void Scene::set_window_bounds(desktop::WindowId window, const desktop::Rect& bounds) {
  desktop::PlatformDictionary rect;
  rect.set("X", desktop::Number(bounds.x));
  rect.set("Y", desktop::Number(bounds.y));
  rect.set("Width", desktop::Number(bounds.width));
  rect.set("Height", desktop::Number(bounds.height));
  const auto update = [&](desktop::PlatformArray& list) {
    for (desktop::PlatformValue& entry : list) {
      if (!is_window(entry, window)) continue;
      desktop::PlatformDictionary fields = *entry.dictionary();
      fields.set(desktop::window_info::kBounds, rect);
      entry = desktop::PlatformValue(std::move(fields));
    }
  };
  change_on_screen(update);
  update(off_screen_windows);
}

void Scene::set_window_minimized(desktop::WindowId window, bool minimized) {
  change_on_screen([&](desktop::PlatformArray& on_screen) {
    std::optional<desktop::PlatformValue> entry =
        take_window(minimized ? on_screen : off_screen_windows, window);
    if (!entry) return;
    if (minimized) {
      off_screen_windows.push_back(std::move(*entry));
    } else {
      on_screen.insert(on_screen.begin(), std::move(*entry));
    }
  });
}

void Scene::raise_window(desktop::WindowId window) {
  change_on_screen([&](desktop::PlatformArray& on_screen) {
    std::optional<desktop::PlatformValue> entry = take_window(on_screen, window);
    if (!entry) return;
    const auto owner = [](const desktop::PlatformValue& listed) -> std::optional<std::int64_t> {
      const desktop::PlatformDictionary* fields = listed.dictionary();
      const desktop::PlatformValue* pid =
          fields ? fields->find(desktop::window_info::kOwnerPid) : nullptr;
      return pid && pid->number() ? pid->number()->to_int64() : std::nullopt;
    };
    const std::optional<std::int64_t> pid = owner(*entry);
    auto place = on_screen.begin();
    if (!frontmost || pid != std::int64_t{*frontmost}) {
      place =
          std::find_if(on_screen.begin(), on_screen.end(),
                       [&](const desktop::PlatformValue& listed) { return owner(listed) == pid; });
    }
    on_screen.insert(place, std::move(*entry));
  });
}

void Scene::order_out_window(desktop::WindowId window) {
  change_on_screen([&](desktop::PlatformArray& on_screen) {
    if (std::optional<desktop::PlatformValue> entry = take_window(on_screen, window)) {
      off_screen_windows.push_back(std::move(*entry));
    }
  });
}

void Scene::close_window(desktop::WindowId window) {
  change_on_screen([&](desktop::PlatformArray& on_screen) { take_window(on_screen, window); });
  take_window(off_screen_windows, window);
}

void Scene::change_on_screen(const std::function<void(desktop::PlatformArray&)>& change) {
  if (!windows || !windows->array()) return;
  desktop::PlatformArray list = *windows->array();
  change(list);
  windows = desktop::PlatformValue(std::move(list));
}

}  // namespace ombrix::sim
