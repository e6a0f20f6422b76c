#include "adapters/linux_desktop/menu_bar_search.h"

#include <deque>
#include <utility>

#include "adapters/linux_desktop/atspi_element.h"
#include "adapters/linux_desktop/ax_roles.h"
#include "adapters/linux_desktop/dbus_fact_reader.h"

namespace ombrix::linux_desktop {
namespace {

// Toolkits put the menu bar a few containers below the window.
constexpr int kMaxDepth = 5;
constexpr std::size_t kMaxElements = 200;

}  // namespace

desktop::ElementHandle find_menu_bar(const desktop::ElementHandle& application, int timeout_ms) {
  constexpr Fact kNodeFacts[] = {Fact::kRole, Fact::kStates, Fact::kChildren, Fact::kExtents};
  ElementFacts app_facts;
  constexpr Fact kChildren[] = {Fact::kChildren};
  read_facts(accessible_of(application), kChildren, app_facts, timeout_ms);
  // The application's windows, the active one first.
  std::deque<std::pair<desktop::ElementHandle, int>> queue;
  for (const desktop::ElementHandle& window : app_facts.children) {
    ElementFacts facts;
    read_facts(accessible_of(window), kNodeFacts, facts, timeout_ms);
    if (!is_window_role(facts.role) || !has_state(facts.states, ATSPI_STATE_SHOWING)) continue;
    const auto at = has_state(facts.states, ATSPI_STATE_ACTIVE) ? queue.begin() : queue.end();
    std::deque<std::pair<desktop::ElementHandle, int>> children;
    for (const desktop::ElementHandle& child : facts.children) children.emplace_back(child, 1);
    queue.insert(at, children.begin(), children.end());
  }
  std::size_t read = 0;
  desktop::ElementHandle without_area;
  while (!queue.empty() && read < kMaxElements) {
    auto [element, depth] = std::move(queue.front());
    queue.pop_front();
    ++read;
    ElementFacts facts;
    read_facts(accessible_of(element), kNodeFacts, facts, timeout_ms);
    if (facts.errors[static_cast<unsigned>(Fact::kRole)] != desktop::kAxSuccess) continue;
    if (facts.role == ATSPI_ROLE_MENU_BAR) {
      if (facts.extents.width > 0 && facts.extents.height > 0) return element;
      if (!without_area) without_area = element;
      continue;
    }
    if (depth >= kMaxDepth || !has_state(facts.states, ATSPI_STATE_SHOWING)) continue;
    for (const desktop::ElementHandle& child : facts.children) queue.emplace_back(child, depth + 1);
  }
  return without_area;
}

}  // namespace ombrix::linux_desktop
