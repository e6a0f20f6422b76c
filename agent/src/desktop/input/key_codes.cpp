#include "desktop/input/key_codes.h"

#include <algorithm>
#include <string>

#include "desktop/apps/full_lowercase.h"

namespace ombrix::desktop {

// clang-format off
const std::array<KeyCodeEntry, 73> KEY_CODES = {{
    // letters
    {"a", 0}, {"s", 1}, {"d", 2}, {"f", 3}, {"h", 4}, {"g", 5}, {"z", 6}, {"x", 7}, {"c", 8},
    {"v", 9}, {"b", 11}, {"q", 12}, {"w", 13}, {"e", 14}, {"r", 15}, {"y", 16}, {"t", 17},
    {"o", 31}, {"u", 32}, {"i", 34}, {"p", 35}, {"l", 37}, {"j", 38}, {"k", 40}, {"n", 45},
    {"m", 46},
    // digits
    {"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"6", 22}, {"5", 23}, {"9", 25}, {"7", 26},
    {"8", 28}, {"0", 29},
    // punctuation
    {"=", 24}, {"-", 27}, {"]", 30}, {"[", 33}, {"'", 39}, {";", 41}, {",", 43}, {"/", 44},
    {".", 47}, {"\\", 42}, {"`", 50},
    // editing and navigation
    {"return", 36}, {"tab", 48}, {"space", 49}, {"delete", 51}, {"escape", 53},
    {"forwarddelete", 117}, {"home", 115}, {"end", 119}, {"pageup", 116}, {"pagedown", 121},
    {"left", 123}, {"right", 124}, {"down", 125}, {"up", 126},
    // function keys
    {"f1", 122}, {"f2", 120}, {"f3", 99}, {"f4", 118}, {"f5", 96}, {"f6", 97}, {"f7", 98},
    {"f8", 100}, {"f9", 101}, {"f10", 109}, {"f11", 103}, {"f12", 111},
}};
// clang-format on

const std::array<ModifierFlagEntry, 5> MODIFIER_FLAGS = {{
    {"command", 0x100000},
    {"shift", 0x20000},
    {"option", 0x80000},
    {"control", 0x40000},
    {"fn", 0x800000},
}};

std::optional<std::uint16_t> key_code_for(std::string_view name) {
  const std::string lowered = full_lowercase(name);
  const auto* entry = std::find_if(KEY_CODES.begin(), KEY_CODES.end(),
                                   [&](const KeyCodeEntry& e) { return e.name == lowered; });
  if (entry == KEY_CODES.end()) return std::nullopt;
  return entry->code;
}

std::optional<std::string_view> key_name_for_code(std::uint16_t code) {
  const auto* entry = std::find_if(KEY_CODES.begin(), KEY_CODES.end(),
                                   [&](const KeyCodeEntry& e) { return e.code == code; });
  if (entry == KEY_CODES.end()) return std::nullopt;
  return entry->name;
}

std::optional<std::uint64_t> modifier_flag_for(std::string_view name) {
  const auto* entry = std::find_if(MODIFIER_FLAGS.begin(), MODIFIER_FLAGS.end(),
                                   [&](const ModifierFlagEntry& e) { return e.name == name; });
  if (entry == MODIFIER_FLAGS.end()) return std::nullopt;
  return entry->mask;
}

}  // namespace ombrix::desktop
