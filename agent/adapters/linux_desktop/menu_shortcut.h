#pragma once

// A menu item's shortcut as the Mac gives it (AXMenuItemCmdChar and
// AXMenuItemCmdModifiers), from the key binding a toolkit gives the item's
// action: GTK's "mnemonic;mnemonics along the path;accelerator" with the
// accelerator in its notation ("<Primary><Shift>s"), or Qt's "Ctrl+Shift+S"
// (for an item without a shortcut its Alt mnemonic, which is a shortcut only
// for the titles of the menu bar).
// Control is the command key here, as the agent's keyboard makes it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::linux_desktop {

struct MenuShortcutKeys {
  std::string character;       // the key's character, uppercase as the Mac shows it
  std::int64_t modifiers = 0;  // the Mac's bits: shift 1, option 2, control 4, no command 8
};

// Nothing when the binding has no accelerator, or one the Mac's notation cannot
// show (a named key, a modifier without a Mac counterpart).
std::optional<MenuShortcutKeys> menu_shortcut(std::string_view key_binding);

// Whether the binding is Qt's mnemonic form, Alt and one character ("Alt+F").
bool is_mnemonic_binding(std::string_view key_binding);

}  // namespace ombrix::linux_desktop
