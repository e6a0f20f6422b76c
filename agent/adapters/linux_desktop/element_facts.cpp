#include "adapters/linux_desktop/element_facts.h"

#include <algorithm>

#include "adapters/linux_desktop/atspi_element.h"
#include "adapters/linux_desktop/menu_shortcut.h"
#include "ports/ax_names.h"

namespace ombrix::linux_desktop {
namespace {

using desktop::AttributeRead;
using desktop::kAxAttributeUnsupported;
using desktop::kAxNoValue;
using desktop::kAxSuccess;
using desktop::PlatformValue;

// The fact, read now if it was not; its error when the read failed.
desktop::AxError need(Fact fact, ElementFacts& facts, const FactReader& reader) {
  const auto index = static_cast<unsigned>(fact);
  if (!facts.read[index]) {
    reader(fact, facts);
    facts.read[index] = true;
  }
  return facts.errors[index];
}

AttributeRead text_or_nothing(const std::string& text) {
  if (text.empty()) return {kAxNoValue, std::nullopt};
  return {kAxSuccess, PlatformValue(text)};
}

// Qt gives a plain QFrame the role of a window. Inside a window, one without children of its own
// draws what it shows and names it (KCalc's result display): text that shows its name, as a
// calculator's display is static text on a Mac. Its parent is asked for only then.
bool is_display_frame(ElementFacts& facts, const FactReader& reader, desktop::AxError& error) {
  if (facts.role != ATSPI_ROLE_FRAME) return false;
  if ((error = need(Fact::kChildren, facts, reader)) || facts.child_count > 0) return false;
  if ((error = need(Fact::kParentFacts, facts, reader))) return false;
  return facts.parent_role != ATSPI_ROLE_APPLICATION;
}

// The role needs the states for fields and combo boxes; both are read together.
std::optional<AxRole> role_of(ElementFacts& facts, const FactReader& reader,
                              desktop::AxError& error) {
  error = need(Fact::kRole, facts, reader);
  if (error == kAxSuccess) error = need(Fact::kStates, facts, reader);
  if (error != kAxSuccess) return std::nullopt;
  if (is_display_frame(facts, reader, error)) return AxRole{"AXStaticText", ""};
  if (error != kAxSuccess) return std::nullopt;
  return ax_role(facts.role, facts.states);
}

// Static text whose words the toolkit gives only as its name.
AttributeRead name_as_value(ElementFacts& facts, const FactReader& reader) {
  if (auto unnamed = need(Fact::kName, facts, reader)) return {unnamed, std::nullopt};
  return {kAxSuccess, PlatformValue(facts.name)};
}

// A text of several lines, which a toolkit may give in full though it scrolls.
bool is_scrolled_text(const ElementFacts& facts) {
  return ax_role(facts.role, facts.states).role == "AXTextArea";
}

// `e` cut to `bounds`; empty where they do not meet.
Extents clipped(const Extents& e, const Extents& bounds) {
  const double left = std::max(e.x, bounds.x);
  const double top = std::max(e.y, bounds.y);
  const double right = std::min(e.x + e.width, bounds.x + bounds.width);
  const double bottom = std::min(e.y + e.height, bounds.y + bounds.height);
  return {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
}

AttributeRead value_of(ElementFacts& facts, const FactReader& reader) {
  desktop::AxError error = kAxSuccess;
  const std::optional<AxRole> role = role_of(facts, reader, error);
  if (!role) return {error, std::nullopt};
  if (facts.role == ATSPI_ROLE_FRAME && role->role == "AXStaticText") {
    return name_as_value(facts, reader);
  }
  if (const std::optional<Fact> fact = value_fact(facts.role, facts.states)) {
    const desktop::AxError failed = need(*fact, facts, reader);
    if (*fact == Fact::kText && role->role == "AXStaticText" &&
        failed != desktop::kAxCannotComplete && (failed != kAxSuccess || facts.text.empty())) {
      // Swing's labels and table cells, Qt's labels: words given only as the name, with no
      // text (or no Text interface) behind them.
      return name_as_value(facts, reader);
    }
    if (failed) return {failed, std::nullopt};
    if (*fact == Fact::kText) return {kAxSuccess, PlatformValue(readable_text(facts.text))};
    return {kAxSuccess, PlatformValue(desktop::Number(facts.number))};
  }
  if (value_source(role->role) == ValueSource::kCheckState) {
    const bool on = has_state(facts.states, ATSPI_STATE_CHECKED) ||
                    has_state(facts.states, ATSPI_STATE_PRESSED);
    return {kAxSuccess, PlatformValue(desktop::Number(std::int64_t{on ? 1 : 0}))};
  }
  return {kAxNoValue, std::nullopt};
}

}  // namespace

std::string readable_text(std::string_view text) {
  static constexpr std::string_view kPadding[] = {"\xEF\xBF\xBC", "\xEF\xBB\xBF"};
  std::string readable;
  readable.reserve(text.size());
  while (!text.empty()) {
    bool padding = false;
    for (std::string_view pad : kPadding) {
      if (text.starts_with(pad)) {
        text.remove_prefix(pad.size());
        padding = true;
      }
    }
    if (padding) continue;
    readable += text.front();
    text.remove_prefix(1);
  }
  return readable;
}

bool holds_text(const ElementFacts& facts, std::string_view text) {
  const std::string read = readable_text(facts.text);
  if (facts.role != ATSPI_ROLE_PASSWORD_TEXT) return read == readable_text(text);
  // A password field reads back one bullet per character.
  const auto characters = [](std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
  };
  return characters(read) == characters(text);
}

std::vector<Fact> facts_for(std::string_view attribute) {
  if (attribute == desktop::ax_attribute::kRole || attribute == desktop::ax_attribute::kSubrole)
    return {Fact::kRole, Fact::kStates};
  if (attribute == desktop::ax_attribute::kTitle)
    return {Fact::kRole, Fact::kStates, Fact::kName, Fact::kLabelledBy};
  if (attribute == desktop::ax_attribute::kDescription) return {Fact::kDescription};
  if (attribute == desktop::ax_attribute::kPlaceholderValue) return {Fact::kAttributes};
  // The text or number is asked for only once the role shows which the element has:
  // asking an object for an interface it lacks makes toolkits complain.
  if (attribute == desktop::ax_attribute::kValue) return {Fact::kRole, Fact::kStates};
  if (attribute == desktop::ax_attribute::kPosition) return {Fact::kExtents};
  // What is not showing has no size and no children on screen.
  if (attribute == desktop::ax_attribute::kSize)
    return {Fact::kRole, Fact::kStates, Fact::kExtents};
  if (attribute == desktop::ax_attribute::kEnabled || attribute == desktop::ax_attribute::kFocused)
    return {Fact::kStates};
  if (attribute == desktop::ax_attribute::kMenuItemMarkChar) return {Fact::kStates};
  if (attribute == desktop::ax_attribute::kMenuItemCmdChar ||
      attribute == desktop::ax_attribute::kMenuItemCmdModifiers) {
    return {Fact::kKeyBinding};
  }
  if (attribute == desktop::ax_attribute::kChildren)
    return {Fact::kRole, Fact::kStates, Fact::kChildren};
  return {};
}

bool shows_children(const ElementFacts& facts) {
  // The state's walk goes no further than what shows; `menu` reads closed menus through the
  // menu bar, as a Mac's menu bar gives them.
  return is_shown(facts.role, facts.states, facts.habits.marks_showing) ||
         (facts.through_menu_bar && is_menu_role(facts.role));
}

std::optional<Fact> value_fact(AtspiRole role, StateBits states) {
  switch (value_source(ax_role(role, states).role)) {
    case ValueSource::kText:
      return Fact::kText;
    case ValueSource::kNumber:
      return Fact::kNumber;
    case ValueSource::kCheckState:
    case ValueSource::kNone:
      break;
  }
  return std::nullopt;
}

AttributeRead attribute_from_facts(std::string_view attribute, ElementFacts& facts,
                                   const FactReader& reader) {
  desktop::AxError error = kAxSuccess;
  if (attribute == desktop::ax_attribute::kRole || attribute == desktop::ax_attribute::kSubrole) {
    const std::optional<AxRole> role = role_of(facts, reader, error);
    if (!role) return {error, std::nullopt};
    const std::string_view text =
        attribute == desktop::ax_attribute::kRole ? role->role : role->subrole;
    return text_or_nothing(std::string(text));
  }
  if (attribute == desktop::ax_attribute::kTitle) {
    const std::optional<AxRole> role = role_of(facts, reader, error);
    if (!role) return {error, std::nullopt};
    if (title_is_value(role->role)) return {kAxNoValue, std::nullopt};
    if ((error = need(Fact::kName, facts, reader))) return {error, std::nullopt};
    if (!facts.name.empty()) return text_or_nothing(facts.name);
    // Form fields rarely have a name of their own; the label beside them names them
    // through a relation, which is what a person reads as the field's title.
    error = need(Fact::kLabelName, facts, reader);
    if (error == kAxAttributeUnsupported) return {kAxNoValue, std::nullopt};
    if (error != kAxSuccess) return {error, std::nullopt};
    return text_or_nothing(facts.label_name);
  }
  if (attribute == desktop::ax_attribute::kDescription) {
    if ((error = need(Fact::kDescription, facts, reader))) return {error, std::nullopt};
    return text_or_nothing(facts.description);
  }
  if (attribute == desktop::ax_attribute::kPlaceholderValue) {
    if ((error = need(Fact::kAttributes, facts, reader))) return {error, std::nullopt};
    const auto found = facts.attributes.find("placeholder-text");
    return text_or_nothing(found == facts.attributes.end() ? std::string() : found->second);
  }
  if (attribute == desktop::ax_attribute::kValue) return value_of(facts, reader);
  if (attribute == desktop::ax_attribute::kPosition || attribute == desktop::ax_attribute::kSize) {
    if ((error = need(Fact::kExtents, facts, reader))) return {error, std::nullopt};
    Extents e = facts.extents;
    if (facts.read[static_cast<unsigned>(Fact::kRole)] &&
        facts.read[static_cast<unsigned>(Fact::kStates)] && is_scrolled_text(facts)) {
      // Swing gives a scrolled text area's whole extents, lines above and below its viewport
      // included; what shows is the part inside the viewport.
      if ((error = need(Fact::kParentFacts, facts, reader))) return {error, std::nullopt};
      if (facts.parent_role == ATSPI_ROLE_VIEWPORT) e = clipped(e, facts.parent_extents);
    }
    if (attribute == desktop::ax_attribute::kPosition) {
      return {kAxSuccess, PlatformValue(desktop::Point{e.x + facts.habits.frame_x,
                                                       e.y + facts.habits.frame_y})};
    }
    if (!role_of(facts, reader, error)) return {error, std::nullopt};
    if (!is_shown(facts.role, facts.states, facts.habits.marks_showing)) {
      return {kAxSuccess, PlatformValue(desktop::Size{0, 0})};
    }
    return {kAxSuccess, PlatformValue(desktop::Size{e.width, e.height})};
  }
  if (attribute == desktop::ax_attribute::kEnabled ||
      attribute == desktop::ax_attribute::kFocused) {
    if ((error = need(Fact::kStates, facts, reader))) return {error, std::nullopt};
    const bool on = attribute == desktop::ax_attribute::kEnabled
                        ? is_enabled(facts.states)
                        : has_state(facts.states, ATSPI_STATE_FOCUSED);
    return {kAxSuccess, PlatformValue(on)};
  }
  if (attribute == desktop::ax_attribute::kMenuItemMarkChar) {
    // A checked menu item shows the Mac's check mark.
    if ((error = need(Fact::kStates, facts, reader))) return {error, std::nullopt};
    if (!has_state(facts.states, ATSPI_STATE_CHECKED)) return {kAxNoValue, std::nullopt};
    return {kAxSuccess, PlatformValue("\xE2\x9C\x93")};
  }
  if (attribute == desktop::ax_attribute::kMenuItemCmdChar ||
      attribute == desktop::ax_attribute::kMenuItemCmdModifiers) {
    // Objects without actions have no shortcut.
    error = need(Fact::kKeyBinding, facts, reader);
    if (error == kAxAttributeUnsupported) return {kAxNoValue, std::nullopt};
    if (error != kAxSuccess) return {error, std::nullopt};
    const std::optional<MenuShortcutKeys> keys = menu_shortcut(facts.key_binding);
    if (!keys) return {kAxNoValue, std::nullopt};
    // Qt gives an item without a shortcut its Alt mnemonic, a shortcut only for the titles of
    // the menu bar; inside an open menu the letter alone chooses the item.
    if (is_mnemonic_binding(facts.key_binding)) {
      if ((error = need(Fact::kParentFacts, facts, reader))) return {error, std::nullopt};
      if (facts.parent_role != ATSPI_ROLE_MENU_BAR) return {kAxNoValue, std::nullopt};
    }
    if (attribute == desktop::ax_attribute::kMenuItemCmdChar)
      return {kAxSuccess, PlatformValue(keys->character)};
    return {kAxSuccess, PlatformValue(desktop::Number(keys->modifiers))};
  }
  if (attribute == desktop::ax_attribute::kChildren) {
    if (!role_of(facts, reader, error)) return {error, std::nullopt};
    if ((error = need(Fact::kChildren, facts, reader))) return {error, std::nullopt};
    bool on_screen = shows_children(facts);
    if (facts.role == ATSPI_ROLE_MENU_BAR && has_state(facts.states, ATSPI_STATE_SHOWING)) {
      // LibreOffice keeps a menu bar of its own beside GTK's, marked showing but without area:
      // its titles are drawn nowhere.
      if ((error = need(Fact::kExtents, facts, reader))) return {error, std::nullopt};
      on_screen = facts.extents.width > 0 && facts.extents.height > 0;
    }
    desktop::PlatformArray children;
    if (on_screen) {
      for (const desktop::ElementHandle& child : facts.children) {
        children.emplace_back(facts.through_menu_bar ? through_menu_bar(child) : child);
      }
    }
    return {kAxSuccess, PlatformValue(std::move(children))};
  }
  return {kAxAttributeUnsupported, std::nullopt};
}

}  // namespace ombrix::linux_desktop
