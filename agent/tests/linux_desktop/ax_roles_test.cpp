// clang-format off
// gtest comes before the X11 headers, whose None macro breaks it.
#include <gtest/gtest.h>
// clang-format on

#include "adapters/linux_desktop/ax_roles.h"

#include <optional>
#include <string>
#include <vector>

#include "adapters/linux_desktop/atspi_errors.h"

namespace ombrix::linux_desktop {
namespace {

StateBits states(std::initializer_list<AtspiStateType> list) {
  StateBits bits = 0;
  for (AtspiStateType state : list) bits |= StateBits{1} << state;
  return bits;
}

TEST(AxRolesTest, RolesDependOnEditabilityWhereTheMacSplitsThem) {
  const struct {
    AtspiRole role;
    StateBits states;
    std::string_view ax_role;
    std::string_view subrole;
  } cases[] = {
      {ATSPI_ROLE_PUSH_BUTTON, 0, "AXButton", ""},
      {ATSPI_ROLE_TOGGLE_BUTTON, 0, "AXCheckBox", "AXToggle"},
      {ATSPI_ROLE_PASSWORD_TEXT, states({ATSPI_STATE_EDITABLE}), "AXTextField",
       "AXSecureTextField"},
      {ATSPI_ROLE_TEXT, states({ATSPI_STATE_EDITABLE, ATSPI_STATE_SINGLE_LINE}), "AXTextField", ""},
      {ATSPI_ROLE_TEXT, states({ATSPI_STATE_EDITABLE, ATSPI_STATE_MULTI_LINE}), "AXTextArea", ""},
      {ATSPI_ROLE_TEXT, 0, "AXStaticText", ""},
      {ATSPI_ROLE_ENTRY, states({ATSPI_STATE_EDITABLE, ATSPI_STATE_SINGLE_LINE}), "AXTextField",
       ""},
      // A browser's <textarea>.
      {ATSPI_ROLE_ENTRY, states({ATSPI_STATE_EDITABLE, ATSPI_STATE_MULTI_LINE}), "AXTextArea", ""},
      // Readable text of web pages, and a word processor's body.
      {ATSPI_ROLE_PARAGRAPH, 0, "AXStaticText", ""},
      {ATSPI_ROLE_DOCUMENT_TEXT, states({ATSPI_STATE_EDITABLE, ATSPI_STATE_MULTI_LINE}),
       "AXTextArea", ""},
      {ATSPI_ROLE_DOCUMENT_TEXT, 0, "AXStaticText", ""},
      {ATSPI_ROLE_COMBO_BOX, 0, "AXPopUpButton", ""},
      {ATSPI_ROLE_COMBO_BOX, states({ATSPI_STATE_EDITABLE}), "AXComboBox", ""},
      {ATSPI_ROLE_DIALOG, 0, "AXWindow", "AXDialog"},
      {ATSPI_ROLE_REDUNDANT_OBJECT, 0, "AXUnknown", ""},
  };
  for (const auto& c : cases) {
    const AxRole role = ax_role(c.role, c.states);
    EXPECT_EQ(role.role, c.ax_role) << c.role;
    EXPECT_EQ(role.subrole, c.subrole) << c.role;
  }
}

TEST(AxRolesTest, ValuesComeFromTextNumbersOrCheckStates) {
  EXPECT_EQ(value_source("AXTextField"), ValueSource::kText);
  EXPECT_EQ(value_source("AXStaticText"), ValueSource::kText);
  EXPECT_EQ(value_source("AXSlider"), ValueSource::kNumber);
  EXPECT_EQ(value_source("AXCheckBox"), ValueSource::kCheckState);
  EXPECT_EQ(value_source("AXButton"), ValueSource::kNone);
  EXPECT_TRUE(title_is_value("AXStaticText"));
  EXPECT_FALSE(title_is_value("AXButton"));
}

// GTK 4 sets sensitive but never enabled, and marks only its windows showing
// (its hidden widgets lose visible); the others set both states.
TEST(AxRolesTest, EnabledAndShownFollowEachToolkitsStates) {
  const struct {
    const char* name;
    AtspiRole role;
    StateBits states;
    bool marks_showing;
    bool enabled;
    bool shown;
  } cases[] = {
      {"GTK 3 button", ATSPI_ROLE_PUSH_BUTTON,
       states(
           {ATSPI_STATE_ENABLED, ATSPI_STATE_SENSITIVE, ATSPI_STATE_VISIBLE, ATSPI_STATE_SHOWING}),
       true, true, true},
      {"GTK 3 insensitive button", ATSPI_ROLE_PUSH_BUTTON,
       states({ATSPI_STATE_VISIBLE, ATSPI_STATE_SHOWING}), true, false, true},
      {"item of a closed menu", ATSPI_ROLE_MENU_ITEM,
       states({ATSPI_STATE_ENABLED, ATSPI_STATE_SENSITIVE, ATSPI_STATE_VISIBLE}), true, true,
       false},
      {"Qt item of a closed menu", ATSPI_ROLE_MENU_ITEM,
       states({ATSPI_STATE_ENABLED, ATSPI_STATE_SENSITIVE}), true, true, false},
      {"GTK 4 button", ATSPI_ROLE_PUSH_BUTTON, states({ATSPI_STATE_SENSITIVE, ATSPI_STATE_VISIBLE}),
       false, true, true},
      {"GTK 4 insensitive button", ATSPI_ROLE_PUSH_BUTTON, states({ATSPI_STATE_VISIBLE}), false,
       false, true},
      {"GTK 4 hidden widget", ATSPI_ROLE_PUSH_BUTTON, states({ATSPI_STATE_SENSITIVE}), false, true,
       false},
      {"application", ATSPI_ROLE_APPLICATION, 0, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_enabled(c.states), c.enabled);
    EXPECT_EQ(is_shown(c.role, c.states, c.marks_showing), c.shown);
  }
}

TEST(AxRolesTest, PressIsOnlyAnActionThatMeansPressing) {
  const struct {
    std::vector<std::string> actions;
    std::optional<std::size_t> pressed;
  } cases[] = {
      {{"click"}, 0},
      {{"Press", "SetFocus"}, 0},                        // Qt
      {{"toggle", "click"}, 1},                          // a toggle button is clicked, not toggled
      {{"SetFocus", "Toggle"}, 1},                       // a Qt check box
      {{"clipboard.copy", "menu.popup"}, std::nullopt},  // a GTK 4 label
      {{"switch"}, 0},                                   // a Gecko tab
      {{"showContextMenu", "doDefault"}, 1},             // Chromium
      {{"ShowMenu"}, std::nullopt},  // a Qt menu in the menu bar: its items are pressed closed
      {{""}, 0},                     // LibreOffice's menus: the default action, unnamed
      {{"", "copy"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(press_action(c.actions), c.pressed) << (c.actions.empty() ? "" : c.actions[0]);
  }
}

TEST(AtspiErrorsTest, DBusFailuresBecomeAxErrors) {
  const struct {
    std::string_view text;
    desktop::AxError error;
  } cases[] = {
      {"org.freedesktop.DBus.Error.NoReply", desktop::kAxCannotComplete},
      {"Did not receive a reply. Possible causes include: ...", desktop::kAxFailure},
      {"org.freedesktop.DBus.Error.UnknownMethod", desktop::kAxAttributeUnsupported},
      {"org.freedesktop.DBus.Error.UnknownObject", desktop::kAxInvalidElement},
      {"org.freedesktop.DBus.Error.ServiceUnknown", desktop::kAxInvalidElement},
      {"The application no longer exists", desktop::kAxInvalidElement},
      {"org.example.Whatever", desktop::kAxFailure},
  };
  for (const auto& c : cases) EXPECT_EQ(ax_error_for_dbus(c.text), c.error) << c.text;
  EXPECT_EQ(ax_error_for_dbus("org.freedesktop.DBus.Error.UnknownInterface",
                              desktop::kAxActionUnsupported),
            desktop::kAxActionUnsupported);
}

}  // namespace
}  // namespace ombrix::linux_desktop
