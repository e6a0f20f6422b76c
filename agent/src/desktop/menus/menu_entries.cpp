#include "desktop/menus/menu_entries.h"

#include <array>
#include <span>

#include "desktop/apps/full_lowercase.h"
#include "desktop/attributes/attributes.h"
#include "desktop/input/key_codes.h"
#include "ports/ax_names.h"

namespace ombrix::desktop {
namespace {

enum EntryAttribute : std::size_t {
  kRole,
  kTitle,
  kEnabled,
  kMarkChar,
  kCmdChar,
  kCmdModifiers,
  kCmdGlyph,
  kCmdVirtualKey,
  kChildren,
  kEntryAttributeCount,
};

const std::array<std::string, kEntryAttributeCount>& entry_attributes() {
  static const std::array<std::string, kEntryAttributeCount> names = {
      ax_attribute::kRole,
      ax_attribute::kTitle,
      ax_attribute::kEnabled,
      ax_attribute::kMenuItemMarkChar,
      ax_attribute::kMenuItemCmdChar,
      ax_attribute::kMenuItemCmdModifiers,
      ax_attribute::kMenuItemCmdGlyph,
      ax_attribute::kMenuItemCmdVirtualKey,
      ax_attribute::kChildren,
  };
  return names;
}

// AXMenuItemCmdModifiers: the command key unless its "no command" bit is set.
constexpr std::int64_t kShiftBit = 1 << 0;
constexpr std::int64_t kOptionBit = 1 << 1;
constexpr std::int64_t kControlBit = 1 << 2;
constexpr std::int64_t kNoCommandBit = 1 << 3;

std::optional<PlatformValue> take(std::vector<AttributeRead>& reads, EntryAttribute attribute) {
  if (attribute >= reads.size() || reads[attribute].error != kAxSuccess) return std::nullopt;
  return std::move(reads[attribute].value);
}

std::optional<std::int64_t> integer(const std::optional<PlatformValue>& value) {
  const Number* number = value ? value->number() : nullptr;
  return number ? number->to_int64() : std::nullopt;
}

// The key a menu glyph (Menus.h's kMenu...Glyph) stands for, in the `key` command's names.
std::optional<std::string_view> glyph_key(std::int64_t glyph) {
  constexpr std::int64_t kF1Glyph = 0x6F;
  constexpr std::int64_t kF12Glyph = 0x7A;
  if (glyph >= kF1Glyph && glyph <= kF12Glyph) {
    static constexpr std::array<std::string_view, 12> kFunctionKeys = {
        "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
    return kFunctionKeys[static_cast<std::size_t>(glyph - kF1Glyph)];
  }
  switch (glyph) {
    case 0x02:
      return "tab";
    case 0x09:
      return "space";
    case 0x0A:
      return "forwarddelete";
    case 0x0B:
      return "return";
    case 0x17:
      return "delete";
    case 0x1B:
      return "escape";
    case 0x62:
      return "pageup";
    case 0x64:
      return "left";
    case 0x65:
      return "right";
    case 0x66:
      return "home";
    case 0x68:
      return "up";
    case 0x69:
      return "end";
    case 0x6A:
      return "down";
    case 0x6B:
      return "pagedown";
    default:
      return std::nullopt;
  }
}

// The shortcut's key: its character, or for a key drawn as a glyph (⌫, function keys), where
// the character is empty, the glyph's key, else the named key of its virtual key code. A
// character key is never taken from the code alone: an item without a shortcut may give 0,
// which is the key a.
std::optional<std::string> shortcut_key(const std::optional<PlatformValue>& character,
                                        const std::optional<PlatformValue>& glyph,
                                        const std::optional<PlatformValue>& virtual_key) {
  const std::string* text = character ? character->string() : nullptr;
  if (text != nullptr && !text->empty()) return full_lowercase(*text);
  if (const auto number = integer(glyph)) {
    if (const auto key = glyph_key(*number)) return std::string(*key);
  }
  const auto code = integer(virtual_key);
  if (!code || *code < 0 || *code > 0x7F) return std::nullopt;
  const auto key = key_name_for_code(static_cast<std::uint16_t>(*code));
  if (!key || key->size() == 1) return std::nullopt;
  return std::string(*key);
}

std::optional<MenuShortcut> shortcut(std::optional<std::string> key,
                                     const std::optional<PlatformValue>& modifiers) {
  if (!key) return std::nullopt;
  const std::int64_t bits = integer(modifiers).value_or(0);
  MenuShortcut result{std::move(*key), {}};
  if ((bits & kNoCommandBit) == 0) result.modifiers.emplace_back("command");
  if ((bits & kShiftBit) != 0) result.modifiers.emplace_back("shift");
  if ((bits & kOptionBit) != 0) result.modifiers.emplace_back("option");
  if ((bits & kControlBit) != 0) result.modifiers.emplace_back("control");
  return result;
}

// One child of a menu bar or menu: its role, and the entry it makes when it has a title.
struct ChildRead {
  std::optional<std::string> role;
  std::optional<MenuEntry> entry;
};

ChildRead read_child(Accessibility& ax, const ElementHandle& element) {
  std::vector<AttributeRead> reads =
      ax.copy_multiple_attribute_values(element, std::span(entry_attributes()));
  ChildRead child{text_from_value(take(reads, kRole)), std::nullopt};
  std::optional<std::string> title = text_from_value(take(reads, kTitle));
  std::optional<PlatformValue> children = take(reads, kChildren);
  if (child.role == "AXMenu") {
    MenuEntry menu;
    menu.element = element;
    menu.children = std::move(children);
    child.entry = std::move(menu);
    return child;
  }
  if (!title) return child;
  MenuEntry& entry = child.entry.emplace();
  entry.element = element;
  entry.title = std::move(*title);
  entry.enabled = bool_from_value(take(reads, kEnabled)).value_or(true);
  entry.checked = text_from_value(take(reads, kMarkChar)).has_value();
  entry.shortcut = shortcut(
      shortcut_key(take(reads, kCmdChar), take(reads, kCmdGlyph), take(reads, kCmdVirtualKey)),
      take(reads, kCmdModifiers));
  entry.children = std::move(children);
  return child;
}

void add_entries(Accessibility& ax, const PlatformValue& children, bool inside_menu,
                 std::vector<MenuEntry>& entries, std::size_t* read) {
  for (const ElementHandle* element : element_list(children)) {
    if (read) ++*read;
    ChildRead child = read_child(ax, *element);
    if (!child.entry) continue;
    if (child.role != "AXMenu") {
      entries.push_back(std::move(*child.entry));
    } else if (!inside_menu && child.entry->children) {
      // A menu bar item or submenu item holds its items in the one AXMenu below it.
      add_entries(ax, *child.entry->children, true, entries, read);
    }
  }
}

}  // namespace

std::vector<MenuEntry> menu_entries(Accessibility& ax, const ElementHandle& element,
                                    const std::optional<PlatformValue>& children,
                                    std::size_t* read) {
  std::vector<MenuEntry> entries;
  const std::optional<PlatformValue> own =
      children ? std::nullopt : copy_attribute(ax, element, ax_attribute::kChildren);
  const std::optional<PlatformValue>& list = children ? children : own;
  if (list) add_entries(ax, *list, false, entries, read);
  return entries;
}

ElementHandle menu_bar(Accessibility& ax, const ElementHandle& application) {
  const std::optional<PlatformValue> bar = copy_attribute(ax, application, ax_attribute::kMenuBar);
  const ElementHandle* element = bar ? bar->element() : nullptr;
  return element ? *element : ElementHandle();
}

}  // namespace ombrix::desktop
