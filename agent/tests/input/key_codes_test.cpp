#include "desktop/input/key_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ombrix::desktop {
namespace {

TEST(KeyCodes, TableHasUniqueNamesAndCodes) {
  std::set<std::string_view> names;
  std::set<std::uint16_t> codes;
  for (const KeyCodeEntry& entry : KEY_CODES) {
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    EXPECT_TRUE(codes.insert(entry.code).second) << entry.name;
  }
}

TEST(KeyCodes, LooksUpTheLowercaseOfTheName) {
  struct Case {
    std::string name;
    std::optional<std::uint16_t> code;
  };
  const Case cases[] = {
      {"a", 0},
      {"A", 0},
      {"Return", 36},
      {"RETURN", 36},
      {"return", 36},
      {"\xE2\x84\xAA", 40},  // Kelvin sign lowercases to "k"
      {"\\", 42},
      {"`", 50},
      {"F12", 111},
      {"ForwardDelete", 117},
      {"PageDown", 121},
      {"5", 23},
      {"6", 22},
      {"enter", std::nullopt},
      {"esc", std::nullopt},
      {"backspace", std::nullopt},
      {"pgup", std::nullopt},
      {"arrowleft", std::nullopt},
      {"!", std::nullopt},
      {"?", std::nullopt},
      {"", std::nullopt},
      {" a", std::nullopt},
      {"f13", std::nullopt},
      {std::string("a\0", 2), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(key_code_for(c.name), c.code) << c.name;
}

TEST(ModifierFlags, MatchExactlyAsGiven) {
  struct Case {
    std::string_view name;
    std::optional<std::uint64_t> mask;
  };
  const Case cases[] = {
      {"command", 0x100000}, {"shift", 0x20000},    {"option", 0x80000},
      {"control", 0x40000},  {"fn", 0x800000},      {"Shift", std::nullopt},
      {"cmd", std::nullopt}, {"alt", std::nullopt}, {"ctrl", std::nullopt},
      {"", std::nullopt},    {"FN", std::nullopt},  {"command ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(modifier_flag_for(c.name), c.mask) << c.name;
}

}  // namespace
}  // namespace ombrix::desktop
