// clang-format off
// gtest comes before the X11 headers, whose None macro breaks it.
#include <gtest/gtest.h>
// clang-format on

#include "adapters/linux_desktop/element_facts.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace ombrix::linux_desktop {
namespace {

using desktop::AxError;
using desktop::kAxCannotComplete;
using desktop::kAxNoValue;
using desktop::kAxSuccess;
using desktop::Number;
using desktop::PlatformValue;

constexpr StateBits bit(AtspiStateType state) {
  return StateBits{1} << state;
}

void mark(ElementFacts& facts, Fact fact, AxError error = kAxSuccess) {
  facts.read[static_cast<unsigned>(fact)] = true;
  facts.errors[static_cast<unsigned>(fact)] = error;
}

// A batched read may already hold an element's text or number, asked for on a
// remembered guess that the role no longer bears out; AXValue must follow the
// role of this read and ask only for what it still lacks.
TEST(ElementFactsTest, ValueFollowsTheRoleWhateverWasReadAhead) {
  const struct {
    const char* name;
    AtspiRole role;
    StateBits states;
    std::optional<Fact> read_ahead;
    AxError read_ahead_error;
    std::vector<Fact> asked;
    AxError error;
    std::optional<PlatformValue> value;
  } cases[] = {
      {"field asks for its text",
       ATSPI_ROLE_ENTRY,
       bit(ATSPI_STATE_EDITABLE),
       std::nullopt,
       kAxSuccess,
       {Fact::kText},
       kAxSuccess,
       PlatformValue(std::string("asked"))},
      {"field uses the text read ahead",
       ATSPI_ROLE_ENTRY,
       bit(ATSPI_STATE_EDITABLE),
       Fact::kText,
       kAxSuccess,
       {},
       kAxSuccess,
       PlatformValue(std::string("ahead"))},
      {"a text that timed out ahead is not asked again",
       ATSPI_ROLE_LABEL,
       0,
       Fact::kText,
       kAxCannotComplete,
       {},
       kAxCannotComplete,
       std::nullopt},
      {"slider read ahead as text asks for its number",
       ATSPI_ROLE_SLIDER,
       0,
       Fact::kText,
       kAxSuccess,
       {Fact::kNumber},
       kAxSuccess,
       PlatformValue(Number(0.25))},
      {"field read ahead as a number asks for its text",
       ATSPI_ROLE_ENTRY,
       bit(ATSPI_STATE_EDITABLE),
       Fact::kNumber,
       kAxSuccess,
       {Fact::kText},
       kAxSuccess,
       PlatformValue(std::string("asked"))},
      {"button read ahead as text has no value",
       ATSPI_ROLE_PUSH_BUTTON,
       0,
       Fact::kText,
       kAxSuccess,
       {},
       kAxNoValue,
       std::nullopt},
      {"check box answers its state",
       ATSPI_ROLE_CHECK_BOX,
       bit(ATSPI_STATE_CHECKED),
       std::nullopt,
       kAxSuccess,
       {},
       kAxSuccess,
       PlatformValue(Number(std::int64_t{1}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ElementFacts facts;
    facts.role = c.role;
    facts.states = c.states;
    mark(facts, Fact::kRole);
    mark(facts, Fact::kStates);
    if (c.read_ahead) {
      mark(facts, *c.read_ahead, c.read_ahead_error);
      facts.text = "ahead";
      facts.number = 0.75;
    }
    std::vector<Fact> asked;
    const FactReader reader = [&asked](Fact fact, ElementFacts& f) {
      asked.push_back(fact);
      f.text = "asked";
      f.number = 0.25;
      mark(f, fact);
    };
    const desktop::AttributeRead read = attribute_from_facts("AXValue", facts, reader);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.value, c.value);
  }
}

// Static text takes its words from its text; where the toolkit gives them only as the name
// (Swing's labels and table cells, which have no Text interface), from the name.
TEST(ElementFactsTest, StaticTextWithoutTextTakesItsWordsFromItsName) {
  const struct {
    const char* name;
    AtspiRole role;
    AxError text_error;
    std::string text;
    AxError error;
    std::optional<PlatformValue> value;
  } cases[] = {
      {"a label with text", ATSPI_ROLE_LABEL, kAxSuccess, "from text", kAxSuccess,
       PlatformValue(std::string("from text"))},
      {"a label with an empty text", ATSPI_ROLE_LABEL, kAxSuccess, "", kAxSuccess,
       PlatformValue(std::string("Name:"))},
      {"a label without a Text interface", ATSPI_ROLE_LABEL, desktop::kAxAttributeUnsupported, "",
       kAxSuccess, PlatformValue(std::string("Name:"))},
      {"a label that timed out", ATSPI_ROLE_LABEL, kAxCannotComplete, "", kAxCannotComplete,
       std::nullopt},
      {"an empty field is not its name", ATSPI_ROLE_ENTRY, kAxSuccess, "", kAxSuccess,
       PlatformValue(std::string())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ElementFacts facts;
    facts.role = c.role;
    facts.states = c.role == ATSPI_ROLE_ENTRY ? bit(ATSPI_STATE_EDITABLE) : 0;
    mark(facts, Fact::kRole);
    mark(facts, Fact::kStates);
    const FactReader reader = [&c](Fact fact, ElementFacts& f) {
      if (fact == Fact::kText) {
        f.text = c.text;
        mark(f, fact, c.text_error);
      } else if (fact == Fact::kName) {
        f.name = "Name:";
        mark(f, fact);
      }
    };
    const desktop::AttributeRead read = attribute_from_facts("AXValue", facts, reader);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.value, c.value);
  }
}

// Qt gives a plain frame (KCalc's result display) the role of a window: inside a window and
// without children it is static text showing its name and no title; a window keeps its role
// and title, and a frame with children is not asked for its parent.
TEST(ElementFactsTest, AChildlessFrameInsideAWindowIsADisplayShowingItsName) {
  const struct {
    const char* name;
    std::int64_t children;
    AtspiRole parent;
    AxError children_error;
    std::vector<Fact> asked;
    AxError error;
    std::optional<PlatformValue> role;
    std::optional<PlatformValue> value;
    std::optional<PlatformValue> title;
  } cases[] = {
      {"a display",
       0,
       ATSPI_ROLE_FILLER,
       kAxSuccess,
       {Fact::kChildren, Fact::kParentFacts, Fact::kName},
       kAxSuccess,
       PlatformValue(std::string("AXStaticText")),
       PlatformValue(std::string("42")),
       std::nullopt},
      {"a window without children",
       0,
       ATSPI_ROLE_APPLICATION,
       kAxSuccess,
       {Fact::kChildren, Fact::kParentFacts, Fact::kName},
       kAxSuccess,
       PlatformValue(std::string("AXWindow")),
       std::nullopt,
       PlatformValue(std::string("42"))},
      {"a frame holding controls",
       3,
       ATSPI_ROLE_FILLER,
       kAxSuccess,
       {Fact::kChildren, Fact::kName},
       kAxSuccess,
       PlatformValue(std::string("AXWindow")),
       std::nullopt,
       PlatformValue(std::string("42"))},
      {"children that timed out",
       0,
       ATSPI_ROLE_FILLER,
       kAxCannotComplete,
       {Fact::kChildren},
       kAxCannotComplete,
       std::nullopt,
       std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ElementFacts facts;
    facts.role = ATSPI_ROLE_FRAME;
    mark(facts, Fact::kRole);
    mark(facts, Fact::kStates);
    std::vector<Fact> asked;
    const FactReader reader = [&](Fact fact, ElementFacts& f) {
      asked.push_back(fact);
      f.child_count = c.children;
      f.parent_role = c.parent;
      f.name = "42";
      mark(f, fact, fact == Fact::kChildren ? c.children_error : kAxSuccess);
    };
    const desktop::AttributeRead role = attribute_from_facts("AXRole", facts, reader);
    EXPECT_EQ(role.error, c.error);
    EXPECT_EQ(role.value, c.role);
    const desktop::AttributeRead value = attribute_from_facts("AXValue", facts, reader);
    EXPECT_EQ(value.value, c.value);
    EXPECT_EQ(attribute_from_facts("AXTitle", facts, reader).value, c.title);
    EXPECT_EQ(asked, c.asked);
  }
}

// Qt gives an item without a shortcut its Alt mnemonic: a shortcut only for a title of the menu
// bar, whose parent is asked for only then.
TEST(ElementFactsTest, AQtMnemonicIsAShortcutOnlyInTheMenuBar) {
  const struct {
    const char* binding;
    AtspiRole parent;
    std::vector<Fact> asked;
    std::optional<PlatformValue> character;
  } cases[] = {
      {"Alt+F", ATSPI_ROLE_MENU_BAR, {Fact::kParentFacts}, PlatformValue(std::string("F"))},
      {"Alt+M", ATSPI_ROLE_POPUP_MENU, {Fact::kParentFacts}, std::nullopt},
      {"Ctrl+N", ATSPI_ROLE_POPUP_MENU, {}, PlatformValue(std::string("N"))},
      {"Ctrl+Alt+P", ATSPI_ROLE_POPUP_MENU, {}, PlatformValue(std::string("P"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.binding);
    ElementFacts facts;
    facts.key_binding = c.binding;
    mark(facts, Fact::kKeyBinding);
    std::vector<Fact> asked;
    const FactReader reader = [&](Fact fact, ElementFacts& f) {
      asked.push_back(fact);
      f.parent_role = c.parent;
      mark(f, fact);
    };
    const desktop::AttributeRead read = attribute_from_facts("AXMenuItemCmdChar", facts, reader);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(read.value, c.character);
  }
}

// A field's own name titles it; without one, the name of the element its
// labelled-by relation names does, as the label beside a form field. Text
// whose words are its value has no title, whatever labels it.
TEST(ElementFactsTest, TitleIsTheNameElseTheLabellingElementsName) {
  const struct {
    const char* name;
    AtspiRole role;
    std::string own_name;
    AxError label_error;  // of reading the labelling element's name
    std::string label_name;
    std::vector<Fact> asked;
    AxError error;
    std::optional<PlatformValue> title;
  } cases[] = {
      {"own name",
       ATSPI_ROLE_PUSH_BUTTON,
       "Save",
       kAxSuccess,
       "Label",
       {},
       kAxSuccess,
       PlatformValue(std::string("Save"))},
      {"labelled field",
       ATSPI_ROLE_ENTRY,
       "",
       kAxSuccess,
       "Name",
       {Fact::kLabelName},
       kAxSuccess,
       PlatformValue(std::string("Name"))},
      {"nothing labels it",
       ATSPI_ROLE_ENTRY,
       "",
       kAxSuccess,
       "",
       {Fact::kLabelName},
       kAxNoValue,
       std::nullopt},
      {"relations not offered",
       ATSPI_ROLE_ENTRY,
       "",
       desktop::kAxAttributeUnsupported,
       "",
       {Fact::kLabelName},
       kAxNoValue,
       std::nullopt},
      {"label did not answer",
       ATSPI_ROLE_ENTRY,
       "",
       kAxCannotComplete,
       "",
       {Fact::kLabelName},
       kAxCannotComplete,
       std::nullopt},
      {"static text", ATSPI_ROLE_LABEL, "", kAxSuccess, "Label", {}, kAxNoValue, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ElementFacts facts;
    facts.role = c.role;
    facts.name = c.own_name;
    for (Fact fact : {Fact::kRole, Fact::kStates, Fact::kName, Fact::kLabelledBy}) {
      mark(facts, fact);
    }
    std::vector<Fact> asked;
    const FactReader reader = [&](Fact fact, ElementFacts& f) {
      asked.push_back(fact);
      f.label_name = c.label_name;
      mark(f, fact, c.label_error);
    };
    const desktop::AttributeRead read = attribute_from_facts("AXTitle", facts, reader);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.value, c.title);
  }
}

// What is not showing has no size and no children (but for a menu's items), so
// that nothing of it is listed; a toolkit measuring from its window's corner has its window's place
// added to every position.
TEST(ElementFactsTest, HiddenElementsHaveNoAreaAndWindowRelativeFramesAreMoved) {
  const struct {
    const char* name;
    StateBits states;
    ToolkitHabits habits;
    desktop::Point position;
    desktop::Size size;
    std::size_t children;
    AtspiRole role;
    bool through_menu_bar = false;
  } cases[] = {
      {"showing",
       bit(ATSPI_STATE_SHOWING) | bit(ATSPI_STATE_VISIBLE),
       {},
       {10, 20},
       {30, 40},
       1,
       ATSPI_ROLE_PUSH_BUTTON},
      {"not showing", bit(ATSPI_STATE_VISIBLE), {}, {10, 20}, {0, 0}, 0, ATSPI_ROLE_PUSH_BUTTON},
      {"GTK 4, visible, in a window at (100, 50)",
       bit(ATSPI_STATE_VISIBLE),
       {false, false, 100, 50},
       {110, 70},
       {30, 40},
       1,
       ATSPI_ROLE_PUSH_BUTTON},
      {"GTK 4, hidden", 0, {false, false, 100, 50}, {110, 70}, {0, 0}, 0, ATSPI_ROLE_PUSH_BUTTON},
      // A closed submenu's items are not on screen: the state's walk goes no further.
      {"a closed submenu", bit(ATSPI_STATE_VISIBLE), {}, {10, 20}, {0, 0}, 0, ATSPI_ROLE_MENU},
      // Read through the menu bar, they are there to be read, as the Mac's are.
      {"a closed submenu through the menu bar",
       bit(ATSPI_STATE_VISIBLE),
       {},
       {10, 20},
       {0, 0},
       1,
       ATSPI_ROLE_MENU,
       true},
      {"a hidden button through the menu bar",
       bit(ATSPI_STATE_VISIBLE),
       {},
       {10, 20},
       {0, 0},
       0,
       ATSPI_ROLE_PUSH_BUTTON,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ElementFacts facts;
    facts.through_menu_bar = c.through_menu_bar;
    facts.habits = c.habits;
    facts.role = c.role;
    facts.states = c.states;
    facts.extents = {10, 20, 30, 40};
    facts.children.resize(1);
    for (Fact fact : {Fact::kRole, Fact::kStates, Fact::kExtents, Fact::kChildren}) {
      mark(facts, fact);
    }
    const FactReader nothing_more = [](Fact fact, ElementFacts&) {
      ADD_FAILURE() << "asked for fact " << static_cast<unsigned>(fact);
    };
    EXPECT_EQ(attribute_from_facts("AXPosition", facts, nothing_more).value,
              PlatformValue(c.position));
    EXPECT_EQ(attribute_from_facts("AXSize", facts, nothing_more).value, PlatformValue(c.size));
    const desktop::AttributeRead children = attribute_from_facts("AXChildren", facts, nothing_more);
    ASSERT_TRUE(children.value && children.value->array());
    EXPECT_EQ(children.value->array()->size(), c.children);
  }
  // LibreOffice's own menu bar beside GTK's is marked showing but has no area: its titles are
  // drawn nowhere, while a hidden menu bar's items (Firefox's) are there to be read for `menu`,
  // though not on screen.
  constexpr StateBits kShowing = bit(ATSPI_STATE_SHOWING) | bit(ATSPI_STATE_VISIBLE);
  for (const auto& [states, height, through_menu_bar, children] :
       {std::tuple{kShowing, 0.0, false, std::size_t{0}},
        std::tuple{kShowing, 0.0, true, std::size_t{0}},
        std::tuple{kShowing, 25.0, false, std::size_t{11}},
        std::tuple{kShowing, 25.0, true, std::size_t{11}},
        std::tuple{StateBits{0}, 0.0, false, std::size_t{0}},
        std::tuple{StateBits{0}, 0.0, true, std::size_t{11}}}) {
    ElementFacts bar;
    bar.through_menu_bar = through_menu_bar;
    bar.role = ATSPI_ROLE_MENU_BAR;
    bar.states = states;
    bar.extents = {5, 23, 1270, height};
    bar.children.resize(11);
    for (Fact fact : {Fact::kRole, Fact::kStates, Fact::kExtents, Fact::kChildren}) mark(bar, fact);
    const desktop::AttributeRead read =
        attribute_from_facts("AXChildren", bar, [](Fact, ElementFacts&) {});
    ASSERT_TRUE(read.value && read.value->array());
    EXPECT_EQ(read.value->array()->size(), children)
        << "height " << height << (through_menu_bar ? ", through the menu bar" : "");
  }
}

// Swing gives a scrolled text area's whole extents; it shows only inside its viewport.
TEST(ElementFactsTest, AScrolledTextAreaIsWhereItsViewportShowsIt) {
  const struct {
    AtspiRole role;
    AtspiRole parent;
    PlatformValue position;
    PlatformValue size;
  } cases[] = {
      {ATSPI_ROLE_TEXT, ATSPI_ROLE_VIEWPORT, PlatformValue(desktop::Point{66, 300}),
       PlatformValue(desktop::Size{392, 90})},
      {ATSPI_ROLE_TEXT, ATSPI_ROLE_PANEL, PlatformValue(desktop::Point{66, -162}),
       PlatformValue(desktop::Size{392, 615})},
  };
  for (const auto& c : cases) {
    ElementFacts facts;
    facts.role = c.role;
    facts.states = bit(ATSPI_STATE_EDITABLE) | bit(ATSPI_STATE_MULTI_LINE) |
                   bit(ATSPI_STATE_SHOWING) | bit(ATSPI_STATE_VISIBLE);
    facts.extents = {66, -162, 392, 615};
    for (Fact fact : {Fact::kRole, Fact::kStates, Fact::kExtents}) mark(facts, fact);
    const FactReader parent = [&c](Fact fact, ElementFacts& f) {
      f.parent_role = c.parent;
      f.parent_extents = {66, 300, 392, 90};
      mark(f, fact);
    };
    EXPECT_EQ(attribute_from_facts("AXPosition", facts, parent).value, c.position);
    EXPECT_EQ(attribute_from_facts("AXSize", facts, parent).value, c.size);
  }
}

// Text is what a person reads, without the toolkits' stand-ins for embedded
// objects and padding; a value set counts only when read back so.
TEST(ElementFactsTest, TextIsReadWithoutPaddingAndSetValuesAreReadBack) {
  EXPECT_EQ(readable_text("Smile \xF0\x9F\x98\x80\xEF\xBB\xBF now"), "Smile \xF0\x9F\x98\x80 now");
  EXPECT_EQ(readable_text("see \xEF\xBF\xBC here"), "see  here");
  EXPECT_EQ(readable_text("\xEF\xBB\xBF"), "");

  const struct {
    const char* name;
    AtspiRole role;
    std::string read;
    std::string set;
    bool holds;
  } cases[] = {
      {"changed", ATSPI_ROLE_ENTRY, "new", "new", true},
      {"unchanged (answered true, did nothing)", ATSPI_ROLE_ENTRY, "old", "new", false},
      {"emoji read back padded", ATSPI_ROLE_ENTRY, "a\xF0\x9F\x98\x80\xEF\xBB\xBF",
       "a\xF0\x9F\x98\x80", true},
      {"password shows as many bullets", ATSPI_ROLE_PASSWORD_TEXT,
       "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F", "abc", true},
      {"password with fewer bullets", ATSPI_ROLE_PASSWORD_TEXT, "\xE2\x97\x8F", "abc", false},
  };
  for (const auto& c : cases) {
    ElementFacts facts;
    facts.role = c.role;
    facts.text = c.read;
    EXPECT_EQ(holds_text(facts, c.set), c.holds) << c.name;
  }
}

}  // namespace
}  // namespace ombrix::linux_desktop
