#include "adapters/linux_desktop/menu_shortcut.h"

#include <gtest/gtest.h>

namespace ombrix::linux_desktop {
namespace {

// Key bindings as toolkits give them, and the Mac's character and modifier bits they make.
TEST(MenuShortcutTest, TheAcceleratorBecomesTheMacsCharacterAndModifiers) {
  const struct {
    const char* binding;
    const char* character;  // null: no shortcut
    std::int64_t modifiers;
  } cases[] = {
      {"s;<Alt>f:s;<Primary>s", "S", 0},
      {"a;<Alt>f:a;<Control><Shift>a", "A", 1},
      {";;<Primary><Alt>plus", nullptr, 0},  // a named key
      {";;<Shift>F5", nullptr, 0},
      {"n;<Alt>f:n;", nullptr, 0},  // a mnemonic but no accelerator
      {"", nullptr, 0},
      {";;<Alt>1", "1", 2 | 8},    // no Control: no command key
      {";;<Super>q", nullptr, 0},  // no Mac counterpart
      {";;<Primary", nullptr, 0},
      {"<Control>/", "/", 0},  // an accelerator alone
      {"Ctrl+N", "N", 0},      // Qt
      {"Ctrl+Shift+S", "S", 1},
      {"Alt+F", "F", 2 | 8},
      {"Ctrl++", "+", 0},
      {"Meta+X", nullptr, 0},
      {"Ctrl+F5", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.binding);
    const std::optional<MenuShortcutKeys> keys = menu_shortcut(c.binding);
    ASSERT_EQ(keys.has_value(), c.character != nullptr);
    if (!keys) continue;
    EXPECT_EQ(keys->character, c.character);
    EXPECT_EQ(keys->modifiers, c.modifiers);
  }
}

}  // namespace
}  // namespace ombrix::linux_desktop
