#pragma once

// AT-SPI roles and states in the Mac's accessibility terms: the AXRole and
// AXSubrole an element of that role and those states shows, and which of its
// AT-SPI facts stand for the Mac's title and value.

#include <atspi/atspi-constants.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ombrix::linux_desktop {

// AT-SPI states as a bit set (bit n is AtspiStateType n), as GetState gives them.
using StateBits = std::uint64_t;
inline bool has_state(StateBits states, AtspiStateType state) {
  return (states >> static_cast<unsigned>(state)) & 1U;
}

struct AxRole {
  std::string_view role;     // "AXButton", ...; "AXUnknown" when nothing fits
  std::string_view subrole;  // empty when none
};

AxRole ax_role(AtspiRole role, StateBits states);

// Enabled as the Mac's AXEnabled: GTK 4 sets only sensitive, others both.
bool is_enabled(StateBits states);

// Whether the role is one of a top-level window's (a frame, a dialog, ...).
bool is_window_role(AtspiRole role);

// Whether the role belongs to a menu bar or a menu; their items are there to
// be read while their menus are closed, as on the Mac.
bool is_menu_role(AtspiRole role);

// Whether the element is on screen: what is not showing (a closed menu's items,
// a background tab's page, a hidden menu bar) has no place on screen, nor has
// anything inside it. A toolkit that marks only its windows showing (GTK 4)
// is judged by what it marks visible.
bool is_shown(AtspiRole role, StateBits states, bool marks_showing);

// The action among an element's (named as the toolkit lists them) that means
// pressing it; nothing when none does, as for a label whose only actions copy
// its text.
std::optional<std::size_t> press_action(std::span<const std::string> names);

// Where the Mac would read an element's value.
enum class ValueSource {
  kNone,
  kText,       // the text contents (fields, static text)
  kNumber,     // the Value interface (sliders, spin buttons, progress)
  kCheckState  // 1 when checked or pressed, else 0 (check boxes, radio and toggle buttons)
};
ValueSource value_source(std::string_view ax_role);

// Static text shows its words as its value, with no title (as on a Mac).
bool title_is_value(std::string_view ax_role);

}  // namespace ombrix::linux_desktop
