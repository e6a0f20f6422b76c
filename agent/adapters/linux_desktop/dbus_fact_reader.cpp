#include "adapters/linux_desktop/dbus_fact_reader.h"

#include <dbus/dbus.h>

#include <algorithm>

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
    case Fact::kChildren:
      return new_call(accessible, kAccessible, "GetChildren");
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
    case Fact::kLabelName:  // a call on another object: read_label_name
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
      if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) return false;
      dbus_message_iter_recurse(&iter, &inner);
      facts.children.clear();
      for (; dbus_message_iter_get_arg_type(&inner) == DBUS_TYPE_STRUCT;
           dbus_message_iter_next(&inner)) {
        if (ElementHandle child = object_at(inner)) facts.children.push_back(std::move(child));
      }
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
    case Fact::kCount:
      break;
  }
  return false;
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

}  // namespace

void read_facts(AtspiAccessible* accessible, std::span<const Fact> wanted, ElementFacts& facts,
                int timeout_ms) {
  std::vector<Fact> direct;
  bool label_name = false;
  for (Fact fact : wanted) {
    if (fact == Fact::kLabelName) {
      label_name = true;
    } else {
      direct.push_back(fact);
    }
  }
  if (label_name && !facts.read[static_cast<unsigned>(Fact::kLabelledBy)] &&
      std::find(direct.begin(), direct.end(), Fact::kLabelledBy) == direct.end()) {
    direct.push_back(Fact::kLabelledBy);
  }
  if (AtspiApplication* application = accessible ? ATSPI_OBJECT(accessible)->app : nullptr) {
    facts.habits = traits_of(application).habits;
  }
  std::vector<Message> calls;
  for (Fact fact : direct) calls.push_back(call_for(accessible, fact, facts.habits));
  std::vector<Reply> replies = call_all(accessible, std::move(calls), timeout_ms);
  for (std::size_t i = 0; i < direct.size(); ++i) {
    const auto index = static_cast<unsigned>(direct[i]);
    facts.read[index] = true;
    facts.errors[index] = replies[i].error;
    if (replies[i].error == desktop::kAxSuccess &&
        !parse_reply(replies[i].message.get(), direct[i], facts)) {
      facts.errors[index] = desktop::kAxFailure;
    }
  }
  if (label_name) read_label_name(facts, timeout_ms);
}

}  // namespace ombrix::linux_desktop
