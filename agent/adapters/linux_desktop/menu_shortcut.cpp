#include "adapters/linux_desktop/menu_shortcut.h"

namespace ombrix::linux_desktop {
namespace {

constexpr std::int64_t kShiftBit = 1;
constexpr std::int64_t kOptionBit = 2;
constexpr std::int64_t kNoCommandBit = 8;

std::string lowered(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// Adds a modifier named either way to `bits`; false for one the Mac has no counterpart of.
bool add_modifier(std::string_view name, bool& command, std::int64_t& bits) {
  const std::string modifier = lowered(name);
  if (modifier == "primary" || modifier == "control" || modifier == "ctrl" || modifier == "ctl") {
    command = true;
  } else if (modifier == "shift") {
    bits |= kShiftBit;
  } else if (modifier == "alt" || modifier == "mod1") {
    bits |= kOptionBit;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::optional<MenuShortcutKeys> menu_shortcut(std::string_view key_binding) {
  bool command = false;
  std::int64_t bits = 0;
  std::string_view key;
  if (key_binding.find('<') != std::string_view::npos ||
      key_binding.find(';') != std::string_view::npos) {
    // GTK: the accelerator last, its modifiers in angle brackets.
    const std::size_t separator = key_binding.rfind(';');
    key = separator == std::string_view::npos ? key_binding : key_binding.substr(separator + 1);
    while (key.starts_with('<')) {
      const std::size_t close = key.find('>');
      if (close == std::string_view::npos ||
          !add_modifier(key.substr(1, close - 1), command, bits)) {
        return std::nullopt;
      }
      key.remove_prefix(close + 1);
    }
  } else {
    // Qt: "Ctrl+Shift+S", the key last (which may be "+" itself).
    key = key_binding;
    for (std::size_t plus = key.find('+'); plus != std::string_view::npos && plus + 1 < key.size();
         plus = key.find('+')) {
      if (!add_modifier(key.substr(0, plus), command, bits)) return std::nullopt;
      key.remove_prefix(plus + 1);
    }
  }
  // A single printable ASCII key; named keys (F5, Delete) have no character to show.
  if (key.size() != 1 || key[0] <= ' ' || key[0] > '~') return std::nullopt;
  char character = key[0];
  if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
  if (!command) bits |= kNoCommandBit;
  return MenuShortcutKeys{std::string(1, character), bits};
}

bool is_mnemonic_binding(std::string_view key_binding) {
  return key_binding.size() == 5 && lowered(key_binding.substr(0, 4)) == "alt+" &&
         key_binding[4] > ' ' && key_binding[4] <= '~';
}

}  // namespace ombrix::linux_desktop
