#include "linux/dbus_fact_reader.h"

#include <dbus/dbus.h>

#include <memory>

#include "linux/atspi_element.h"
#include "linux/atspi_errors.h"

// libatspi's own lookup of the object for a (bus name, path) pair, as its
// replies name children; exported by libatspi though not in its headers.
extern "C" AtspiAccessible* _atspi_ref_accessible(const char* app, const char* path);

namespace ombrix::linux_desktop {
namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

struct MessageDeleter {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
struct PendingDeleter {
  void operator()(DBusPendingCall* pending) const { dbus_pending_call_unref(pending); }
};
using Message = std::unique_ptr<DBusMessage, MessageDeleter>;
using Pending = std::unique_ptr<DBusPendingCall, PendingDeleter>;

Message call_for(const char* bus_name, const char* path, Fact fact) {
  auto method = [&](const char* interface, const char* name) {
    return Message(dbus_message_new_method_call(bus_name, path, interface, name));
  };
  auto property = [&](const char* interface, const char* name) {
    Message message = method(kProperties, "Get");
    dbus_message_append_args(message.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                             DBUS_TYPE_INVALID);
    return message;
  };
  switch (fact) {
    case Fact::kRole:
      return method(kAccessible, "GetRole");
    case Fact::kName:
      return property(kAccessible, "Name");
    case Fact::kDescription:
      return property(kAccessible, "Description");
    case Fact::kStates:
      return method(kAccessible, "GetState");
    case Fact::kAttributes:
      return method(kAccessible, "GetAttributes");
    case Fact::kExtents: {
      Message message = method("org.a11y.atspi.Component", "GetExtents");
      const dbus_uint32_t screen = ATSPI_COORD_TYPE_SCREEN;
      dbus_message_append_args(message.get(), DBUS_TYPE_UINT32, &screen, DBUS_TYPE_INVALID);
      return message;
    }
    case Fact::kText: {
      Message message = method("org.a11y.atspi.Text", "GetText");
      const dbus_int32_t start = 0;
      const dbus_int32_t end = -1;
      dbus_message_append_args(message.get(), DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end,
                               DBUS_TYPE_INVALID);
      return message;
    }
    case Fact::kNumber:
      return property("org.a11y.atspi.Value", "CurrentValue");
    case Fact::kChildren:
      return method(kAccessible, "GetChildren");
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
        DBusMessageIter child;
        dbus_message_iter_recurse(&inner, &child);
        const std::string bus_name = string_at(child);
        dbus_message_iter_next(&child);
        const char* path = "";
        if (dbus_message_iter_get_arg_type(&child) == DBUS_TYPE_OBJECT_PATH) {
          dbus_message_iter_get_basic(&child, &path);
        }
        if (AtspiAccessible* object = _atspi_ref_accessible(bus_name.c_str(), path)) {
          facts.children.push_back(adopt_element(object));
        }
      }
      return true;
    }
    case Fact::kCount:
      break;
  }
  return false;
}

}  // namespace

void read_facts(AtspiAccessible* accessible, std::span<const Fact> wanted, ElementFacts& facts,
                int timeout_ms) {
  AtspiObject* object = ATSPI_OBJECT(accessible);
  if (!object->app || !object->app->bus || !object->app->bus_name || !object->path) {
    for (Fact fact : wanted) {
      facts.errors[static_cast<unsigned>(fact)] = macos::kAxInvalidElement;
      facts.read[static_cast<unsigned>(fact)] = true;
    }
    return;
  }
  DBusConnection* bus = object->app->bus;

  std::vector<std::pair<Fact, Pending>> calls;
  for (Fact fact : wanted) {
    Message message = call_for(object->app->bus_name, object->path, fact);
    DBusPendingCall* pending = nullptr;
    if (!message || !dbus_connection_send_with_reply(bus, message.get(), &pending, timeout_ms) ||
        !pending) {
      facts.errors[static_cast<unsigned>(fact)] = macos::kAxFailure;
      facts.read[static_cast<unsigned>(fact)] = true;
      continue;
    }
    calls.emplace_back(fact, Pending(pending));
  }
  dbus_connection_flush(bus);

  for (auto& [fact, pending] : calls) {
    dbus_pending_call_block(pending.get());
    const Message reply(dbus_pending_call_steal_reply(pending.get()));
    macos::AxError& error = facts.errors[static_cast<unsigned>(fact)];
    facts.read[static_cast<unsigned>(fact)] = true;
    if (!reply) {
      error = macos::kAxCannotComplete;
    } else if (dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_ERROR) {
      const char* name = dbus_message_get_error_name(reply.get());
      error = ax_error_for_dbus(name ? name : "");
    } else {
      error = parse_reply(reply.get(), fact, facts) ? macos::kAxSuccess : macos::kAxFailure;
    }
  }
}

}  // namespace ombrix::linux_desktop
