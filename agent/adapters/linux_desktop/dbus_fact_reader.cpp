#include "adapters/linux_desktop/dbus_fact_reader.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "adapters/linux_desktop/application_traits.h"
#include "adapters/linux_desktop/atspi_calls.h"
#include "adapters/linux_desktop/atspi_element.h"

// libatspi's own lookup of the object for a (bus name, path) pair, as its
// replies name children; exported by libatspi though not in its headers.
extern "C" AtspiAccessible* _atspi_ref_accessible(const char* app, const char* path);

namespace ombrix::linux_desktop {
namespace {

using desktop::ElementHandle;

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";

Message call_for(AtspiAccessible* accessible, Fact fact, const ToolkitHabits& habits) {
  switch (fact) {
    case Fact::kRole:
      return new_call(accessible, kAccessible, "GetRole");
    case Fact::kName:
      return new_property_read(accessible, kAccessible, "Name");
    case Fact::kDescription:
      return new_property_read(accessible, kAccessible, "Description");
    case Fact::kStates:
      return new_call(accessible, kAccessible, "GetState");
    case Fact::kAttributes:
      return new_call(accessible, kAccessible, "GetAttributes");
    case Fact::kExtents: {
      Message message = new_call(accessible, "org.a11y.atspi.Component", "GetExtents");
      const dbus_uint32_t screen = ATSPI_COORD_TYPE_SCREEN;
      if (message) {
        dbus_message_append_args(message.get(), DBUS_TYPE_UINT32, &screen, DBUS_TYPE_INVALID);
      }
      return message;
    }
    case Fact::kText: {
      Message message = new_call(accessible, "org.a11y.atspi.Text", "GetText");
      const dbus_int32_t start = 0;
      // The end of the text; past it, for a toolkit that does not take -1 for it.
      const dbus_int32_t end = habits.reads_minus_one_as_end ? -1 : INT32_MAX;
      if (message) {
        dbus_message_append_args(message.get(), DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end,
                                 DBUS_TYPE_INVALID);
      }
      return message;
    }
    case Fact::kNumber:
      return new_property_read(accessible, "org.a11y.atspi.Value", "CurrentValue");
    case Fact::kChildren:  // the count first: read_children
      return new_property_read(accessible, kAccessible, "ChildCount");
    case Fact::kLabelledBy:
      return new_call(accessible, kAccessible, "GetRelationSet");
    case Fact::kParent:
      return new_property_read(accessible, kAccessible, "Parent");
    case Fact::kKeyBinding: {
      Message message = new_call(accessible, "org.a11y.atspi.Action", "GetKeyBinding");
      const dbus_int32_t first = 0;
      if (message)
        dbus_message_append_args(message.get(), DBUS_TYPE_INT32, &first, DBUS_TYPE_INVALID);
      return message;
    }
    case Fact::kLabelName:  // calls on another object: read_label_name, read_parent_facts
    case Fact::kParentFacts:
    case Fact::kCount:
      break;
  }
  return nullptr;
}

// Opens the variant of a property reply.
bool enter_variant(DBusMessageIter& outer, DBusMessageIter& inner) {
  if (dbus_message_iter_get_arg_type(&outer) != DBUS_TYPE_VARIANT) return false;
  dbus_message_iter_recurse(&outer, &inner);
  return true;
}

std::string string_at(DBusMessageIter& iter) {
  const char* text = "";
  if (dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_STRING) {
    dbus_message_iter_get_basic(&iter, &text);
  }
  return text;
}

// The object an (so) structure names: its application's bus name and its path.
ElementHandle object_at(DBusMessageIter& reference) {
  DBusMessageIter fields;
  dbus_message_iter_recurse(&reference, &fields);
  const std::string bus_name = string_at(fields);
  dbus_message_iter_next(&fields);
  const char* path = "";
  if (dbus_message_iter_get_arg_type(&fields) == DBUS_TYPE_OBJECT_PATH) {
    dbus_message_iter_get_basic(&fields, &path);
  }
  return adopt_element(_atspi_ref_accessible(bus_name.c_str(), path));
}

// Parses a successful reply into the fact; false when it has another shape.
bool parse_reply(DBusMessage* reply, Fact fact, ElementFacts& facts) {
  DBusMessageIter iter;
  if (!dbus_message_iter_init(reply, &iter)) return false;
  DBusMessageIter inner;
  switch (fact) {
    case Fact::kRole: {
      if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_UINT32) return false;
      dbus_uint32_t role = 0;
      dbus_message_iter_get_basic(&iter, &role);
      facts.role = static_cast<AtspiRole>(role);
      return true;
    }
    case Fact::kName:
    case Fact::kDescription:
      if (!enter_variant(iter, inner)) return false;
      (fact == Fact::kName ? facts.name : facts.description) = string_at(inner);
      return true;
    case Fact::kStates: {
      if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) return false;
      dbus_message_iter_recurse(&iter, &inner);
      facts.states = 0;
      for (unsigned word = 0;
           word < 2 && dbus_message_iter_get_arg_type(&inner) == DBUS_TYPE_UINT32;
           ++word, dbus_message_iter_next(&inner)) {
        dbus_uint32_t bits = 0;
        dbus_message_iter_get_basic(&inner, &bits);
        facts.states |= StateBits{bits} << (32 * word);
      }
      return true;
    }
    case Fact::kAttributes: {
      if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) return false;
      dbus_message_iter_recurse(&iter, &inner);
      facts.attributes.clear();
      for (; dbus_message_iter_get_arg_type(&inner) == DBUS_TYPE_DICT_ENTRY;
           dbus_message_iter_next(&inner)) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(&inner, &entry);
        std::string key = string_at(entry);
        dbus_message_iter_next(&entry);
        facts.attributes.emplace(std::move(key), string_at(entry));
      }
      return true;
    }
    case Fact::kExtents: {
      if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRUCT) return false;
      dbus_message_iter_recurse(&iter, &inner);
      double values[4] = {};
      for (double& value : values) {
        if (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INT32) return false;
        dbus_int32_t number = 0;
        dbus_message_iter_get_basic(&inner, &number);
        value = number;
        dbus_message_iter_next(&inner);
      }
      facts.extents = {values[0], values[1], values[2], values[3]};
      return true;
    }
    case Fact::kText:
      facts.text = string_at(iter);
      return true;
    case Fact::kKeyBinding:
      facts.key_binding = string_at(iter);
      return true;
    case Fact::kParent:
      if (!enter_variant(iter, inner) ||
          dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_STRUCT) {
        return false;
      }
      facts.parent = object_at(inner);
      return true;
    case Fact::kNumber: {
      if (!enter_variant(iter, inner) ||
          dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_DOUBLE) {
        return false;
      }
      dbus_message_iter_get_basic(&inner, &facts.number);
      return true;
    }
    case Fact::kChildren: {
      if (!enter_variant(iter, inner) ||
          dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INT32) {
        return false;
      }
      dbus_int32_t count = 0;
      dbus_message_iter_get_basic(&inner, &count);
      facts.child_count = count;
      return true;
    }
    case Fact::kLabelledBy: {
      // a(ua(so)): each relation's type and the objects it names.
      if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) return false;
      dbus_message_iter_recurse(&iter, &inner);
      facts.labelled_by = {};
      for (; dbus_message_iter_get_arg_type(&inner) == DBUS_TYPE_STRUCT;
           dbus_message_iter_next(&inner)) {
        DBusMessageIter relation;
        dbus_message_iter_recurse(&inner, &relation);
        if (dbus_message_iter_get_arg_type(&relation) != DBUS_TYPE_UINT32) return false;
        dbus_uint32_t type = 0;
        dbus_message_iter_get_basic(&relation, &type);
        dbus_message_iter_next(&relation);
        if (type != ATSPI_RELATION_LABELLED_BY ||
            dbus_message_iter_get_arg_type(&relation) != DBUS_TYPE_ARRAY) {
          continue;
        }
        DBusMessageIter targets;
        dbus_message_iter_recurse(&relation, &targets);
        if (dbus_message_iter_get_arg_type(&targets) == DBUS_TYPE_STRUCT) {
          facts.labelled_by = object_at(targets);
          break;
        }
      }
      return true;
    }
    case Fact::kLabelName:
    case Fact::kParentFacts:
    case Fact::kCount:
      break;
  }
  return false;
}

// The objects a GetChildren answer names, a(so); false for another answer.
bool parse_children(const Reply& reply, std::vector<ElementHandle>& children) {
  DBusMessageIter iter;
  DBusMessageIter inner;
  if (reply.error != desktop::kAxSuccess || !dbus_message_iter_init(reply.message.get(), &iter) ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) {
    return false;
  }
  dbus_message_iter_recurse(&iter, &inner);
  for (; dbus_message_iter_get_arg_type(&inner) == DBUS_TYPE_STRUCT;
       dbus_message_iter_next(&inner)) {
    if (ElementHandle child = object_at(inner)) children.push_back(std::move(child));
  }
  return true;
}

// The object a call answered with, (so); empty for another answer.
ElementHandle object_answer(const Reply& reply) {
  DBusMessageIter iter;
  if (reply.error != desktop::kAxSuccess || !dbus_message_iter_init(reply.message.get(), &iter) ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRUCT) {
    return {};
  }
  return object_at(iter);
}

std::optional<dbus_int32_t> int_answer(const Reply& reply) {
  dbus_int32_t value = 0;
  if (reply.error != desktop::kAxSuccess ||
      !dbus_message_get_args(reply.message.get(), nullptr, DBUS_TYPE_INT32, &value,
                             DBUS_TYPE_INVALID)) {
    return std::nullopt;
  }
  return value;
}

Message call_with_ints(AtspiAccessible* accessible, const char* interface, const char* method,
                       std::initializer_list<dbus_int32_t> arguments) {
  Message message = new_call(accessible, interface, method);
  for (dbus_int32_t argument : arguments) {
    if (message) {
      dbus_message_append_args(message.get(), DBUS_TYPE_INT32, &argument, DBUS_TYPE_INVALID);
    }
  }
  return message;
}

// The children on screen of a container with too many to ask for all: the cells at the
// corners of its extents, and, for a table, the rows and columns between them, else the
// children between them by index; its first children when it says nothing of that.
std::vector<ElementHandle> visible_children(AtspiAccessible* container, std::int64_t count,
                                            int timeout_ms) {
  constexpr const char* kTable = "org.a11y.atspi.Table";
  constexpr dbus_uint32_t kScreen = ATSPI_COORD_TYPE_SCREEN;
  std::vector<Message> calls;
  calls.push_back(call_for(container, Fact::kExtents, ToolkitHabits{}));
  Reply extents_reply = std::move(call_all(container, std::move(calls), timeout_ms).front());
  ElementFacts extents;
  if (extents_reply.error != desktop::kAxSuccess ||
      !parse_reply(extents_reply.message.get(), Fact::kExtents, extents)) {
    return {};
  }
  const Extents& e = extents.extents;
  const std::pair<dbus_int32_t, dbus_int32_t> corners[] = {
      {static_cast<dbus_int32_t>(e.x + 1), static_cast<dbus_int32_t>(e.y + 1)},
      {static_cast<dbus_int32_t>(e.x + e.width - 2),
       static_cast<dbus_int32_t>(e.y + e.height - 2)}};
  calls.clear();
  for (const auto& [x, y] : corners) {
    Message message = new_call(container, "org.a11y.atspi.Component", "GetAccessibleAtPoint");
    if (message) {
      dbus_message_append_args(message.get(), DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y,
                               DBUS_TYPE_UINT32, &kScreen, DBUS_TYPE_INVALID);
    }
    calls.push_back(std::move(message));
  }
  std::vector<Reply> replies = call_all(container, std::move(calls), timeout_ms);
  const ElementHandle first = object_answer(replies[0]);
  const ElementHandle last = object_answer(replies[1]);
  std::optional<dbus_int32_t> first_index;
  std::optional<dbus_int32_t> last_index;
  if (first && last) {
    calls.clear();
    calls.push_back(new_call(accessible_of(first), kAccessible, "GetIndexInParent"));
    first_index = int_answer(call_all(accessible_of(first), std::move(calls), timeout_ms).front());
    calls.clear();
    calls.push_back(new_call(accessible_of(last), kAccessible, "GetIndexInParent"));
    last_index = int_answer(call_all(accessible_of(last), std::move(calls), timeout_ms).front());
  }
  const auto bound = static_cast<dbus_int32_t>(std::min(count, kChildrenAskedPerElement));
  calls.clear();
  if (first_index && last_index && *first_index >= 0 && *last_index >= *first_index) {
    std::vector<Message> cells;
    cells.push_back(call_with_ints(container, kTable, "GetRowAtIndex", {*first_index}));
    cells.push_back(call_with_ints(container, kTable, "GetColumnAtIndex", {*first_index}));
    cells.push_back(call_with_ints(container, kTable, "GetRowAtIndex", {*last_index}));
    cells.push_back(call_with_ints(container, kTable, "GetColumnAtIndex", {*last_index}));
    const std::vector<Reply> places = call_all(container, std::move(cells), timeout_ms);
    const auto top = int_answer(places[0]);
    const auto left = int_answer(places[1]);
    const auto bottom = int_answer(places[2]);
    const auto right = int_answer(places[3]);
    if (top && left && bottom && right && *bottom >= *top && *right >= *left) {
      for (dbus_int32_t row = *top; row <= *bottom; ++row) {
        for (dbus_int32_t column = *left; column <= *right; ++column) {
          if (static_cast<dbus_int32_t>(calls.size()) == bound) break;
          calls.push_back(call_with_ints(container, kTable, "GetAccessibleAt", {row, column}));
        }
      }
    } else {
      for (dbus_int32_t i = *first_index; i <= *last_index && i - *first_index < bound; ++i) {
        calls.push_back(call_with_ints(container, kAccessible, "GetChildAtIndex", {i}));
      }
    }
  } else {
    for (dbus_int32_t i = 0; i < bound; ++i) {
      calls.push_back(call_with_ints(container, kAccessible, "GetChildAtIndex", {i}));
    }
  }
  std::vector<ElementHandle> children;
  for (const Reply& reply : call_all(container, std::move(calls), timeout_ms)) {
    if (ElementHandle child = object_answer(reply)) children.push_back(std::move(child));
  }
  return children;
}

// The children once their count is known: all of them in one call when there are few.
void read_children(AtspiAccessible* accessible, ElementFacts& facts, int timeout_ms) {
  facts.children.clear();
  if (facts.child_count <= 0) return;
  if (facts.child_count > kChildrenAskedPerElement) {
    facts.children = visible_children(accessible, facts.child_count, timeout_ms);
    return;
  }
  std::vector<Message> calls;
  calls.push_back(new_call(accessible, kAccessible, "GetChildren"));
  const Reply reply = std::move(call_all(accessible, std::move(calls), timeout_ms).front());
  const auto index = static_cast<unsigned>(Fact::kChildren);
  facts.errors[index] = reply.error;
  if (reply.error == desktop::kAxSuccess && !parse_children(reply, facts.children)) {
    facts.errors[index] = desktop::kAxFailure;
  }
}

// A menu in a window shows its items only while it is open: when none of them shows, none is
// on screen, and the state's walk need not visit each (their states cost one round trip).
// Read through the menu bar, a closed menu's items are what `menu` lists.
void leave_out_closed_items(AtspiAccessible* menu, ElementFacts& facts, int timeout_ms) {
  if (facts.role != ATSPI_ROLE_MENU || facts.through_menu_bar || facts.children.empty()) return;
  std::vector<Message> calls;
  for (const ElementHandle& item : facts.children) {
    calls.push_back(call_for(accessible_of(item), Fact::kStates, facts.habits));
  }
  for (const Reply& reply : call_all(menu, std::move(calls), timeout_ms)) {
    ElementFacts item;
    // An item that cannot be told keeps them all.
    if (reply.error != desktop::kAxSuccess ||
        !parse_reply(reply.message.get(), Fact::kStates, item) ||
        is_shown(ATSPI_ROLE_MENU_ITEM, item.states, facts.habits.marks_showing)) {
      return;
    }
  }
  facts.children.clear();
}

// The name of the element that labels this one, a round trip after its relations.
void read_label_name(ElementFacts& facts, int timeout_ms) {
  const auto index = static_cast<unsigned>(Fact::kLabelName);
  facts.read[index] = true;
  facts.errors[index] = facts.errors[static_cast<unsigned>(Fact::kLabelledBy)];
  facts.label_name.clear();
  if (facts.errors[index] != desktop::kAxSuccess || !facts.labelled_by) return;
  constexpr Fact kName[] = {Fact::kName};
  ElementFacts label;
  read_facts(accessible_of(facts.labelled_by), kName, label, timeout_ms);
  facts.errors[index] = label.errors[static_cast<unsigned>(Fact::kName)];
  facts.label_name = std::move(label.name);
}

// The role and extents of the element's parent, a round trip after the parent.
void read_parent_facts(ElementFacts& facts, int timeout_ms) {
  const auto index = static_cast<unsigned>(Fact::kParentFacts);
  facts.read[index] = true;
  facts.errors[index] = facts.errors[static_cast<unsigned>(Fact::kParent)];
  facts.parent_role = ATSPI_ROLE_INVALID;
  facts.parent_extents = {};
  if (facts.errors[index] != desktop::kAxSuccess || !facts.parent) return;
  constexpr Fact kPlace[] = {Fact::kRole, Fact::kExtents};
  ElementFacts parent;
  read_facts(accessible_of(facts.parent), kPlace, parent, timeout_ms);
  facts.errors[index] = parent.errors[static_cast<unsigned>(Fact::kRole)];
  facts.parent_role = parent.role;
  if (parent.errors[static_cast<unsigned>(Fact::kExtents)] == desktop::kAxSuccess) {
    facts.parent_extents = parent.extents;
  }
}

}  // namespace

void read_facts(AtspiAccessible* accessible, std::span<const Fact> wanted, ElementFacts& facts,
                int timeout_ms) {
  read_facts_together(std::span(&accessible, 1), wanted, std::span(&facts, 1), timeout_ms);
}

void read_facts_together(std::span<AtspiAccessible* const> accessibles,
                         std::span<const Fact> wanted, std::span<ElementFacts> facts,
                         int timeout_ms) {
  std::vector<Fact> direct;
  bool label_name = false;
  bool parent_role = false;
  for (Fact fact : wanted) {
    if (fact == Fact::kLabelName) {
      label_name = true;
    } else if (fact == Fact::kParentFacts) {
      parent_role = true;
    } else {
      direct.push_back(fact);
    }
  }
  // Each element's own calls: the relations or the parent too when what needs them is wanted.
  std::vector<std::vector<Fact>> asked(accessibles.size(), direct);
  std::vector<Message> calls;
  for (std::size_t e = 0; e < accessibles.size(); ++e) {
    AtspiAccessible* accessible = accessibles[e];
    ElementFacts& element = facts[e];
    std::vector<Fact>& own = asked[e];
    if (parent_role && !element.read[static_cast<unsigned>(Fact::kParent)] &&
        std::find(own.begin(), own.end(), Fact::kParent) == own.end()) {
      own.push_back(Fact::kParent);
    }
    if (label_name && !element.read[static_cast<unsigned>(Fact::kLabelledBy)] &&
        std::find(own.begin(), own.end(), Fact::kLabelledBy) == own.end()) {
      own.push_back(Fact::kLabelledBy);
    }
    if (AtspiApplication* application = accessible ? ATSPI_OBJECT(accessible)->app : nullptr) {
      element.habits = traits_of(application).habits;
    }
    for (Fact fact : own) calls.push_back(call_for(accessible, fact, element.habits));
  }
  // One application's objects share its connection: all of their calls go out at once.
  const auto carrier = std::find_if(accessibles.begin(), accessibles.end(),
                                    [](AtspiAccessible* accessible) { return accessible; });
  std::vector<Reply> replies =
      call_all(carrier == accessibles.end() ? nullptr : *carrier, std::move(calls), timeout_ms);
  std::size_t next = 0;
  for (std::size_t e = 0; e < accessibles.size(); ++e) {
    AtspiAccessible* accessible = accessibles[e];
    ElementFacts& element = facts[e];
    const std::vector<Fact>& own = asked[e];
    for (Fact fact : own) {
      Reply& reply = replies[next++];
      const auto index = static_cast<unsigned>(fact);
      element.read[index] = true;
      element.errors[index] = reply.error;
      if (reply.error == desktop::kAxSuccess && !parse_reply(reply.message.get(), fact, element)) {
        element.errors[index] = desktop::kAxFailure;
      }
    }
    const auto read_ok = [&element](Fact fact) {
      return element.read[static_cast<unsigned>(fact)] &&
             element.errors[static_cast<unsigned>(fact)] == desktop::kAxSuccess;
    };
    // Children not on screen are not asked for.
    if (std::find(own.begin(), own.end(), Fact::kChildren) != own.end() &&
        read_ok(Fact::kChildren) &&
        (!read_ok(Fact::kRole) || !read_ok(Fact::kStates) || shows_children(element))) {
      read_children(accessible, element, timeout_ms);
      if (read_ok(Fact::kRole)) leave_out_closed_items(accessible, element, timeout_ms);
    }
    if (label_name) read_label_name(element, timeout_ms);
    if (parent_role) read_parent_facts(element, timeout_ms);
  }
}

}  // namespace ombrix::linux_desktop
