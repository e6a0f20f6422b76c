#pragma once

// The walk of the frontmost application's elements as `state` lists them and
// `wait` compares them, and the digest `wait` compares by.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/ax/element_collection.h"
#include "json/value.h"
#include "ports/accessibility.h"

namespace ombrix::desktop {

struct FrontmostWalk {
  ElementCollection collection;
  // The title of the window walked from, when the walk started at a window that has one.
  std::optional<std::string> window;
  // A web area is still empty shortly after the application was asked to build its tree.
  bool web_area_building = false;
};

// Walks `pid`'s tree from its focused window (else its main window, else the application
// element), asking the application to build its tree the first time (`requests`), listing the
// elements that overlap `visible`, at most `max_elements`, within the walk's budget on `clock`,
// with every accessibility call of the process bounded by the walk's messaging timeout; appends the
// listed references. Elements of another process that `withheld_owner` says yes to are left out
// with their children. Nothing when the platform gives no application element. A stop asked of
// `control` ends it at its next element, as truncated. With `query`, only the elements it
// matches are listed.
std::optional<FrontmostWalk> walk_frontmost(
    Accessibility& ax, Pid pid, TreeRequests& requests, const Rect& visible,
    std::uint64_t max_elements, const std::function<bool(Pid)>& withheld_owner,
    std::vector<ElementHandle>& references, const CallControl* control,
    const MonotonicClock& clock = [] { return std::chrono::steady_clock::now(); },
    const PreparedQuery* query = nullptr);

// `withholds` asked at most once per process: a walk meets the same owners node after node.
std::function<bool(Pid)> asked_once_per_process(std::function<bool(Pid)> withholds);

// What `wait` compares: the frontmost process, the walked window's title, whether a web area
// is being built, and the listed elements with their role, label, value, frame, enabled and focused
// states, hashed.
std::uint64_t screen_digest(Pid pid, const std::optional<FrontmostWalk>& walk);

}  // namespace ombrix::desktop
