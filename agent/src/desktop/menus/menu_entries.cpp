#include "desktop/menus/menu_entries.h"

#include <array>
#include <span>

#include "desktop/apps/full_lowercase.h"
#include "desktop/attributes/attributes.h"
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

std::optional<MenuShortcut> shortcut(const std::optional<PlatformValue>& key,
                                     const std::optional<PlatformValue>& modifiers) {
  const std::string* character = key ? key->string() : nullptr;
  if (character == nullptr || character->empty()) return std::nullopt;
  std::int64_t bits = 0;
  if (const Number* number = modifiers ? modifiers->number() : nullptr) {
    bits = number->to_int64().value_or(0);
  }
  MenuShortcut result{full_lowercase(*character), {}};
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
  entry.shortcut = shortcut(take(reads, kCmdChar), take(reads, kCmdModifiers));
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
