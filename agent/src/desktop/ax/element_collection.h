#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "call_control.h"
#include "desktop/attributes/frame.h"
#include "json/value.h"
#include "ports/accessibility.h"
#include "ports/handle.h"
#include "ports/platform_types.h"

namespace ombrix::desktop {

inline constexpr int kMaxWalkDepth = 40;
inline constexpr std::uint64_t kDefaultMaxElements = 300;
inline constexpr std::chrono::nanoseconds kWalkTimeBudget =
    std::chrono::seconds(2) + std::chrono::nanoseconds(500'000'000);
inline constexpr float kAxMessagingTimeout = 1.0F;

// One element the walk lists, kept as a value until the answer is written.
struct ListedElement {
  std::uint64_t id = 0;   // its number: its place among the listed references, from 1
  std::string_view role;  // the answer's role name (role_name), from the table of listed roles
  Rect frame;
  std::optional<std::string> label;
  std::optional<std::string> value;  // never for a secure element
  bool disabled = false;
  bool focused = false;
  bool secure = false;
  bool operator==(const ListedElement&) const = default;
};

// {"disabled","focused","frame","id","label","role","secure","value"}: the flags only when
// set, label and value only when there is one, the frame rounded.
// Taken by value, so that an answer moves the texts in.
json::Value element_json(ListedElement element);
json::Array elements_json(std::vector<ListedElement> elements);

// The walk's output for one state command.
struct ElementCollection {
  std::vector<ListedElement> elements;
  // Set when a limit stopped the walk; nothing is visited after that.
  bool truncated = false;
  // A web area without children was visited: its page may still be being built.
  bool empty_web_area = false;
};

// The frontmost application made ready for a walk.
struct PreparedApp {
  ElementHandle application;
  // The focused window, else the main window, else the application element itself.
  ElementHandle root;
  bool root_is_window = false;
};

// Creates the application element, sets its messaging timeout and picks the root. Nothing
// when the platform gives no application element for `pid`.
std::optional<PreparedApp> prepare_app_for_collection(Accessibility& ax, Pid pid);

// When each application read was asked to build its accessibility tree.
using TreeRequests = std::unordered_map<Pid, std::chrono::steady_clock::time_point>;

// How long after being asked a Chromium application takes to build its web tree (about 2 s
// is reported); an empty web area within this time is still being built.
inline constexpr std::chrono::seconds kTreeBuildTime{5};

// Asks the application to build its tree, once per process: Electron builds it for
// "AXManualAccessibility", Chromium only for "AXEnhancedUserInterface", as for a screen
// reader. Both slow the application down, so only applications the agent reads are asked,
// and only the first time. Gives when it was asked. A stop asked of `control` (none for the
// line protocol) is heard between the two calls.
std::chrono::steady_clock::time_point ask_for_tree(Accessibility& ax,
                                                   const ElementHandle& application, Pid pid,
                                                   TreeRequests& requests,
                                                   std::chrono::steady_clock::time_point now,
                                                   const CallControl* control);

// How a visit reads its node's attributes. Both give the same collection and ask for
// AXValue only of a node that is not secure and that the value can get listed; batched asks
// for every other attribute in one round trip, one-by-one reads only what the rules need.
enum class AttributeReading { kBatched, kOneByOne };

using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

struct PreparedQuery;

struct WalkOptions {
  // Only elements overlapping this rectangle are selected.
  Rect visible;
  // When given, only the elements it matches are selected (and counted against max_elements).
  const PreparedQuery* query = nullptr;
  std::uint64_t max_elements = kDefaultMaxElements;
  std::chrono::steady_clock::time_point deadline;
  // Read once at the start of every visit; tests pass their own to cross the deadline.
  MonotonicClock clock = [] { return std::chrono::steady_clock::now(); };
  AttributeReading reading = AttributeReading::kBatched;
  // Says yes for a process whose elements are neither read nor listed, nor their children (a
  // password manager's view shown inside another application's window); every element's own
  // process is asked, a local call on a Mac. Unset: no element is left out.
  std::function<bool(Pid)> withheld_owner;
  // Asked to stop, the walk ends at its next visit, as truncated; none for the line protocol.
  const CallControl* control = nullptr;
};

// The deadline of a walk that starts at `start`.
inline std::chrono::steady_clock::time_point walk_deadline(
    std::chrono::steady_clock::time_point start) {
  return start + kWalkTimeBudget;
}

// Walks the tree below `root` depth-first in pre-order, appending a retained reference for
// every selected element to `references` and its object (whose "id" is its position in
// `references`, from 1) to `collection`. Never fails: unreadable attributes count as absent.
void collect_elements(Accessibility& ax, const ElementHandle& root, const WalkOptions& options,
                      std::vector<ElementHandle>& references, ElementCollection& collection);

// The "role" member for an accessibility role: every leading "AX" removed.
std::string_view role_name(std::string_view role);

// The accessibility role of a listed role named in any ASCII letter case, with or without its
// AX prefix ("button", "AXButton"); nothing for a role the walk never lists.
std::optional<std::string_view> listed_ax_role(std::string_view name);

}  // namespace ombrix::desktop
