#pragma once

// Reads a scene from its JSON form (documented in docs/simulated-mac.md).
// Structural mistakes (a missing pid, a display without bounds, an unknown
// key) give a clear error; attribute and window values are taken as they
// stand, each JSON value becoming the platform value of its kind, so that
// malformed platform data can be simulated on purpose.

#include <optional>
#include <string>
#include <string_view>

#include "adapters/simulated_mac/scene.h"
#include "json/value.h"

namespace ombrix::sim {

std::optional<Scene> load_scene(const json::Value& scene, std::string* error);
std::optional<Scene> load_scene_text(std::string_view text, std::string* error);
std::optional<Scene> load_scene_file(const std::string& path, std::string* error);

}  // namespace ombrix::sim
