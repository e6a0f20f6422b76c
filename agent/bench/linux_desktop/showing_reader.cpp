#include "showing_reader.h"

#include <atspi/atspi-constants.h>
#include <dbus/dbus.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace ombrix::bench {
namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
// Deep enough for any toolkit's tree; a loop in a broken tree ends here.
constexpr int kMaxDepth = 64;

struct Object {
  std::string bus_name;
  std::string path;
};

DBusMessage* method(const Object& object, const char* interface, const char* name) {
  return dbus_message_new_method_call(object.bus_name.c_str(), object.path.c_str(), interface,
                                      name);
}

DBusMessage* property(const Object& object, const char* name, const char* interface = kAccessible) {
  DBusMessage* message = method(object, DBUS_INTERFACE_PROPERTIES, "Get");
  dbus_message_append_args(message, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                           DBUS_TYPE_INVALID);
  return message;
}

// Sends every call before awaiting the first answer; a failed call leaves its answer null.
std::vector<DBusMessage*> call_all(DBusConnection* connection, std::vector<DBusMessage*> calls,
                                   int timeout_ms) {
  std::vector<DBusPendingCall*> pending(calls.size(), nullptr);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (!dbus_connection_send_with_reply(connection, calls[i], &pending[i], timeout_ms)) {
      pending[i] = nullptr;
    }
    dbus_message_unref(calls[i]);
  }
  std::vector<DBusMessage*> replies(calls.size(), nullptr);
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (!pending[i]) continue;
    dbus_pending_call_block(pending[i]);
    DBusMessage* reply = dbus_pending_call_steal_reply(pending[i]);
    dbus_pending_call_unref(pending[i]);
    if (reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN) {
      replies[i] = reply;
    } else if (reply) {
      dbus_message_unref(reply);
    }
  }
  return replies;
}

DBusMessage* call_one(DBusConnection* connection, DBusMessage* call, int timeout_ms) {
  return call_all(connection, {call}, timeout_ms).front();
}

// The objects an a(so) answer names.
std::vector<Object> objects_in(DBusMessage* reply) {
  std::vector<Object> objects;
  DBusMessageIter iter;
  DBusMessageIter array;
  if (!reply || !dbus_message_iter_init(reply, &iter) ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) {
    return objects;
  }
  for (dbus_message_iter_recurse(&iter, &array);
       dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&array)) {
    DBusMessageIter fields;
    dbus_message_iter_recurse(&array, &fields);
    const char* name = nullptr;
    const char* path = nullptr;
    if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING) continue;
    dbus_message_iter_get_basic(&fields, &name);
    dbus_message_iter_next(&fields);
    if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_OBJECT_PATH) continue;
    dbus_message_iter_get_basic(&fields, &path);
    objects.push_back({name, path});
  }
  return objects;
}

// The first word of a GetState answer, which holds the states read here.
std::optional<dbus_uint32_t> states_in(DBusMessage* reply) {
  DBusMessageIter iter;
  DBusMessageIter words;
  if (!reply || !dbus_message_iter_init(reply, &iter) ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) {
    return std::nullopt;
  }
  dbus_message_iter_recurse(&iter, &words);
  if (dbus_message_iter_get_arg_type(&words) != DBUS_TYPE_UINT32) return std::nullopt;
  dbus_uint32_t bits = 0;
  dbus_message_iter_get_basic(&words, &bits);
  return bits;
}

std::string text_in(DBusMessage* reply) {
  DBusMessageIter iter;
  DBusMessageIter variant;
  if (!reply || !dbus_message_iter_init(reply, &iter) ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT) {
    return {};
  }
  dbus_message_iter_recurse(&iter, &variant);
  if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_STRING) return {};
  const char* text = "";
  dbus_message_iter_get_basic(&variant, &text);
  return text;
}

dbus_int32_t count_in(DBusMessage* reply) {
  DBusMessageIter iter;
  DBusMessageIter variant;
  if (!reply || !dbus_message_iter_init(reply, &iter) ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT) {
    return 0;
  }
  dbus_message_iter_recurse(&iter, &variant);
  if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_INT32) return 0;
  dbus_int32_t count = 0;
  dbus_message_iter_get_basic(&variant, &count);
  return count;
}

bool has(std::optional<dbus_uint32_t> states, AtspiStateType state) {
  return states && (*states & (dbus_uint32_t{1} << state)) != 0;
}

void release(std::vector<DBusMessage*>& replies) {
  for (DBusMessage* reply : replies) {
    if (reply) dbus_message_unref(reply);
  }
}

void close(DBusConnection* connection) {
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
}

bool has_text(dbus_uint32_t role) {
  switch (role) {
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_HEADING:
    case ATSPI_ROLE_DOCUMENT_TEXT:
      return true;
    default:
      return false;
  }
}

bool has_value(dbus_uint32_t role) {
  return role == ATSPI_ROLE_SLIDER || role == ATSPI_ROLE_SPIN_BUTTON ||
         role == ATSPI_ROLE_PROGRESS_BAR || role == ATSPI_ROLE_SCROLL_BAR;
}

std::optional<dbus_uint32_t> role_in(DBusMessage* reply) {
  dbus_uint32_t role = 0;
  if (!reply ||
      !dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &role, DBUS_TYPE_INVALID)) {
    return std::nullopt;
  }
  return role;
}

class TreeRead {
 public:
  // GTK 4 marks only its windows showing; below them, visible is what shows.
  TreeRead(DBusConnection* connection, int timeout_ms, AtspiStateType shown, ReaderFacts facts,
           ShowingRead& read)
      : connection_(connection),
        timeout_ms_(timeout_ms),
        shown_(shown),
        facts_(facts),
        read_(read) {}

  void visit(const Object& object, int depth) {
    if (depth > kMaxDepth) return;
    DBusMessage* extents = method(object, "org.a11y.atspi.Component", "GetExtents");
    const dbus_uint32_t screen = ATSPI_COORD_TYPE_SCREEN;
    dbus_message_append_args(extents, DBUS_TYPE_UINT32, &screen, DBUS_TYPE_INVALID);
    std::vector<DBusMessage*> calls = {
        method(object, kAccessible, "GetRole"), method(object, kAccessible, "GetState"),
        property(object, "Name"), extents, property(object, "ChildCount")};
    if (facts_ == ReaderFacts::kListed) {
      calls.push_back(property(object, "Description"));
      calls.push_back(method(object, kAccessible, "GetAttributes"));
      calls.push_back(method(object, kAccessible, "GetRelationSet"));
    }
    std::vector<DBusMessage*> replies = call_all(connection_, std::move(calls), timeout_ms_);
    ++read_.visited;
    const bool showing = has(states_in(replies[1]), depth == 0 ? ATSPI_STATE_SHOWING : shown_);
    const dbus_int32_t count = count_in(replies[4]);
    const std::optional<dbus_uint32_t> role = role_in(replies[0]);
    release(replies);
    if (!showing) return;
    ++read_.showing;
    // The children, and what a showing object's role says it holds, in a second round.
    calls.clear();
    if (count > 0) calls.push_back(method(object, kAccessible, "GetChildren"));
    if (facts_ == ReaderFacts::kListed && role && has_text(*role)) {
      DBusMessage* text = method(object, "org.a11y.atspi.Text", "GetText");
      const dbus_int32_t start = 0;
      const dbus_int32_t end = -1;
      dbus_message_append_args(text, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end,
                               DBUS_TYPE_INVALID);
      calls.push_back(text);
    } else if (facts_ == ReaderFacts::kListed && role && has_value(*role)) {
      calls.push_back(property(object, "CurrentValue", "org.a11y.atspi.Value"));
    }
    if (calls.empty()) return;
    replies = call_all(connection_, std::move(calls), timeout_ms_);
    const std::vector<Object> listed = count > 0 ? objects_in(replies[0]) : std::vector<Object>{};
    release(replies);
    for (const Object& child : listed) visit(child, depth + 1);
  }

 private:
  DBusConnection* connection_;
  int timeout_ms_;
  AtspiStateType shown_;
  ReaderFacts facts_;
  ShowingRead& read_;
};

}  // namespace

std::unique_ptr<ShowingReader> ShowingReader::connect() {
  DBusConnection* session = dbus_bus_get_private(DBUS_BUS_SESSION, nullptr);
  if (!session) return nullptr;
  dbus_connection_set_exit_on_disconnect(session, false);
  DBusMessage* reply = call_one(
      session,
      dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
      1000);
  const char* address = nullptr;
  std::string copied;
  if (reply &&
      dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID)) {
    copied = address;
  }
  if (reply) dbus_message_unref(reply);
  close(session);
  if (copied.empty()) return nullptr;
  DBusConnection* bus = dbus_connection_open_private(copied.c_str(), nullptr);
  if (!bus) return nullptr;
  if (!dbus_bus_register(bus, nullptr)) {
    close(bus);
    return nullptr;
  }
  return std::unique_ptr<ShowingReader>(new ShowingReader(bus));
}

ShowingReader::~ShowingReader() {
  for (auto& [name, connection] : peers_) {
    if (connection != bus_) close(connection);
  }
  close(bus_);
}

DBusConnection* ShowingReader::connection_for(const std::string& bus_name, int timeout_ms) {
  if (const auto found = peers_.find(bus_name); found != peers_.end()) return found->second;
  DBusConnection* connection = bus_;
  DBusMessage* reply = call_one(
      bus_, method({bus_name, kRootPath}, "org.a11y.atspi.Application", "GetApplicationBusAddress"),
      timeout_ms);
  const char* address = nullptr;
  if (reply &&
      dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID) &&
      address && *address) {
    if (DBusConnection* peer = dbus_connection_open_private(address, nullptr)) connection = peer;
  }
  if (reply) dbus_message_unref(reply);
  peers_.emplace(bus_name, connection);
  return connection;
}

ShowingRead ShowingReader::read_active_window(pid_t pid, ReaderFacts facts, int timeout_ms) {
  ShowingRead read;
  DBusMessage* listed = call_one(
      bus_, method({"org.a11y.atspi.Registry", kRootPath}, kAccessible, "GetChildren"), timeout_ms);
  const std::vector<Object> applications = objects_in(listed);
  if (listed) dbus_message_unref(listed);
  for (const Object& application : applications) {
    DBusMessage* ask = dbus_message_new_method_call(
        DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "GetConnectionUnixProcessID");
    const char* name = application.bus_name.c_str();
    dbus_message_append_args(ask, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusMessage* answer = call_one(bus_, ask, timeout_ms);
    dbus_uint32_t owner = 0;
    const bool known = answer && dbus_message_get_args(answer, nullptr, DBUS_TYPE_UINT32, &owner,
                                                       DBUS_TYPE_INVALID);
    if (answer) dbus_message_unref(answer);
    if (!known || static_cast<pid_t>(owner) != pid) continue;

    DBusConnection* connection = connection_for(application.bus_name, timeout_ms);
    constexpr const char* kApplication = "org.a11y.atspi.Application";
    std::vector<DBusMessage*> replies =
        call_all(connection,
                 {method(application, kAccessible, "GetChildren"),
                  property(application, "ToolkitName", kApplication),
                  property(application, "Version", kApplication)},
                 timeout_ms);
    const std::vector<Object> children = objects_in(replies[0]);
    const bool gtk4 = text_in(replies[1]) == "GTK" && text_in(replies[2]).starts_with("4.");
    release(replies);
    for (const Object& window : children) {
      DBusMessage* states =
          call_one(connection, method(window, kAccessible, "GetState"), timeout_ms);
      const bool active = has(states_in(states), ATSPI_STATE_ACTIVE);
      if (states) dbus_message_unref(states);
      if (!active) continue;
      read.found = true;
      TreeRead(connection, timeout_ms, gtk4 ? ATSPI_STATE_VISIBLE : ATSPI_STATE_SHOWING, facts,
               read)
          .visit(window, 0);
      return read;
    }
  }
  return read;
}

}  // namespace ombrix::bench
