#pragma once

// What AT-SPI says about one element, fact by fact, and the Mac attributes
// made from those facts. A fact is read when an attribute first needs it, by
// whichever reader the adapter uses (one libatspi call per fact, or all of an
// element's calls pipelined at once); a fact that failed keeps its error, and
// an attribute built on it fails with that error.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/linux_desktop/ax_roles.h"
#include "ports/accessibility.h"

namespace ombrix::linux_desktop {

enum class Fact : unsigned {
  kRole,
  kName,
  kDescription,
  kStates,
  kAttributes,  // object attributes ("placeholder-text", ...)
  kExtents,     // screen coordinates
  kText,
  kNumber,
  kChildren,
  kLabelledBy,  // the first element its labelled-by relation names
  kLabelName,   // that element's name, read once the relation is known
  kKeyBinding,  // its first action's key binding (a menu item's shortcut)
  kParent,
  kParentFacts,  // its parent's role and extents, read once the parent is known
  kCount
};

struct Extents {
  double x = 0, y = 0, width = 0, height = 0;
};

// How the element's toolkit reports, as learned for its application.
struct ToolkitHabits {
  bool marks_showing = true;  // GTK 4 marks only its windows showing
  // Reads -1 as the end of a text, as AT-SPI says; GTK 4 answers nothing for it.
  bool reads_minus_one_as_end = true;
  // Added to the frames it gives: its window's place on screen when its frames
  // are measured from its window's corner.
  double frame_x = 0, frame_y = 0;
};

struct ElementFacts {
  ToolkitHabits habits;
  // Read for the application's menu bar (`menu`), where closed menus give their items.
  bool through_menu_bar = false;
  desktop::AxError errors[static_cast<unsigned>(Fact::kCount)] = {};
  bool read[static_cast<unsigned>(Fact::kCount)] = {};
  AtspiRole role = ATSPI_ROLE_INVALID;
  std::string name;
  std::string description;
  StateBits states = 0;
  std::map<std::string, std::string> attributes;
  Extents extents;
  std::string text;
  double number = 0;
  std::vector<desktop::ElementHandle> children;
  std::int64_t child_count = 0;        // how many it says it has; children lists at most a bound
  desktop::ElementHandle labelled_by;  // empty when no element labels it
  std::string label_name;
  std::string key_binding;
  desktop::ElementHandle parent;
  AtspiRole parent_role = ATSPI_ROLE_INVALID;
  Extents parent_extents;
};

// Reads facts of one element into `facts` on demand.
using FactReader = std::function<void(Fact, ElementFacts&)>;

// The facts an attribute needs first, so that a batched reader can ask for them
// together; what they show may call for more (an element's text or number).
std::vector<Fact> facts_for(std::string_view attribute);

// Whether the element's children are on screen, by its role and states: what is not showing
// has none there (a closed menu's items included), except a menu read through the menu bar.
bool shows_children(const ElementFacts& facts);

// The fact an element's AXValue comes from when that is its text or number,
// judged by its role and states; nothing for other elements.
std::optional<Fact> value_fact(AtspiRole role, StateBits states);

// The text as a person reads it: toolkits stand an embedded object (a link
// inside a paragraph, an image) in their text with U+FFFC, and Chromium pads
// emoji with U+FEFF.
std::string readable_text(std::string_view text);

// Whether the element's text (read with its role) is `text`, as far as its
// role lets it show: a password field shows only how many characters it holds.
bool holds_text(const ElementFacts& facts, std::string_view text);

// The Mac attribute from the element's facts (read through `reader` as
// needed); kAxAttributeUnsupported for attributes AT-SPI has no counterpart
// of, kAxNoValue for a counterpart that is empty.
desktop::AttributeRead attribute_from_facts(std::string_view attribute, ElementFacts& facts,
                                            const FactReader& reader);

}  // namespace ombrix::linux_desktop
