#pragma once

// Builds accessibility trees in a simulated Mac and walks them.

#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "adapters/simulated_mac/simulated_mac.h"
#include "desktop/attributes/attributes.h"
#include "desktop/ax/element_collection.h"
#include "json/writer.h"

namespace ombrix::desktop::testing {

using Attributes = std::vector<std::pair<std::string, PlatformValue>>;

inline constexpr Pid kAppPid = 501;
inline constexpr Rect kDisplay{0, 0, 1000, 800};

inline PlatformValue position(double x, double y) {
  return Point{x, y};
}
inline PlatformValue size(double width, double height) {
  return Size{width, height};
}

// A node with these attributes, added to the scene.
inline sim::SimElement& add_node(sim::SimulatedMac& mac, const Attributes& attributes) {
  sim::SimElement& node = mac.scene().add_element();
  node.pid = kAppPid;
  for (const auto& [name, value] : attributes) node.attributes.set(name, value);
  return node;
}

// A selectable button at (x, y) with an optional title.
inline sim::SimElement& add_button(sim::SimulatedMac& mac, std::string title = {}, double x = 10,
                                   double y = 20) {
  Attributes attributes{
      {"AXRole", "AXButton"}, {"AXPosition", position(x, y)}, {"AXSize", size(100, 31)}};
  if (!title.empty()) attributes.emplace_back("AXTitle", std::move(title));
  return add_node(mac, attributes);
}

inline void set_children(sim::SimElement& parent,
                         std::initializer_list<sim::SimElement*> children) {
  PlatformArray array;
  for (sim::SimElement* child : children) array.emplace_back(sim::Scene::ref(*child));
  parent.attributes.set("AXChildren", std::move(array));
}

// Makes `window` the focused window of the frontmost application kAppPid.
inline sim::SimElement& add_app_with_window(sim::SimulatedMac& mac, sim::SimElement& window) {
  sim::SimElement& app_element = add_node(mac, {{"AXRole", "AXApplication"}});
  app_element.attributes.set("AXFocusedWindow", sim::Scene::ref(window));
  mac.scene().add_app(kAppPid).ax = &app_element;
  mac.scene().frontmost = kAppPid;
  return app_element;
}

inline WalkOptions default_options(AttributeReading reading = AttributeReading::kBatched) {
  WalkOptions options;
  options.visible = kDisplay;
  options.deadline = std::chrono::steady_clock::time_point::max();
  options.reading = reading;
  return options;
}

struct Walked {
  ElementCollection collection;
  std::vector<ElementHandle> references;

  std::string elements_json() const {
    return json::to_compact_string(json::Value(desktop::elements_json(collection.elements)));
  }
};

// Walks the tree below `root` as a state command would.
inline Walked walk(sim::SimulatedMac& mac, const ElementHandle& root, const WalkOptions& options) {
  Walked walked;
  collect_elements(mac, root, options, walked.references, walked.collection);
  return walked;
}

// A reference to `element` as the platform hands one out: counted as live while held.
inline ElementHandle handed_out(sim::SimulatedMac& mac, sim::SimElement& element) {
  sim::SimElement& holder = mac.scene().add_element();
  holder.attributes.set("AXTarget", sim::Scene::ref(element));
  return *copy_attribute(mac, sim::Scene::ref(holder), "AXTarget")->element();
}

inline Walked walk(sim::SimulatedMac& mac, sim::SimElement& root, const WalkOptions& options) {
  return walk(mac, handed_out(mac, root), options);
}

}  // namespace ombrix::desktop::testing
