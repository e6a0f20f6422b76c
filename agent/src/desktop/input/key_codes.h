#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ombrix::desktop {

struct KeyCodeEntry {
  std::string_view name;
  std::uint16_t code;  // virtual key code of the US layout
};

struct ModifierFlagEntry {
  std::string_view name;
  std::uint64_t mask;  // event flag mask
};

inline constexpr std::uint16_t RETURN_KEY_CODE = 36;

// Every key name the agent knows; there are no aliases.
extern const std::array<KeyCodeEntry, 73> KEY_CODES;
extern const std::array<ModifierFlagEntry, 5> MODIFIER_FLAGS;

// Looks the full Unicode lowercase of `name` up in KEY_CODES.
std::optional<std::uint16_t> key_code_for(std::string_view name);

// The name of the key with that virtual key code in KEY_CODES (the US layout's).
std::optional<std::string_view> key_name_for_code(std::uint16_t code);

// Exact, case-sensitive lookup in MODIFIER_FLAGS.
std::optional<std::uint64_t> modifier_flag_for(std::string_view name);

}  // namespace ombrix::desktop
