#include "adapters/linux_desktop/atspi_calls.h"

#include <poll.h>

#include <chrono>
#include <string>

#include "adapters/linux_desktop/atspi_errors.h"
#include "adapters/linux_desktop/peer_connection.h"

namespace ombrix::linux_desktop {
namespace {

struct PendingDeleter {
  void operator()(DBusPendingCall* pending) const { dbus_pending_call_unref(pending); }
};
using Pending = std::unique_ptr<DBusPendingCall, PendingDeleter>;

DBusConnection* connection_of(AtspiAccessible* accessible) {
  if (!accessible) return nullptr;
  AtspiObject* object = ATSPI_OBJECT(accessible);
  if (!object->app || !object->app->bus || !object->app->bus_name || !object->path) return nullptr;
  return object->app->bus;
}

// Writes the queued calls, waiting at most `timeout_ms` for the socket to take
// them: libdbus waits for an answer only after flushing, and its flush waits
// without a limit for an application that stopped reading.
bool write_within(DBusConnection* bus, int timeout_ms) {
  int fd = -1;
  if (!dbus_connection_get_socket(bus, &fd)) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (dbus_connection_has_messages_to_send(bus)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd writable{fd, POLLOUT, 0};
    if (left.count() <= 0 || ::poll(&writable, 1, static_cast<int>(left.count())) <= 0) {
      return false;
    }
    dbus_connection_read_write(bus, 0);
  }
  return true;
}

// The answer to a call as the adapter reports it: D-Bus errors become
// AXErrors, `unsupported` standing for a missing interface or method.
Reply reply_from(Message answer, desktop::AxError unsupported) {
  Reply reply;
  if (dbus_message_get_type(answer.get()) == DBUS_MESSAGE_TYPE_ERROR) {
    const char* name = dbus_message_get_error_name(answer.get());
    reply.error = ax_error_for_dbus(name ? name : "", unsupported);
  } else {
    reply.message = std::move(answer);
  }
  return reply;
}

// Drops what came in on libatspi's connection since the last call: answers to
// calls that gave up waiting and to libatspi's own, which nothing dispatches.
// libatspi's handlers run only when its connection is dispatched, and they
// make blocking calls of their own from there (a deadlock); the agent never
// dispatches it, so its queue would only grow.
void drop_unclaimed(DBusConnection* bus) {
  while (DBusMessage* message = dbus_connection_pop_message(bus)) dbus_message_unref(message);
}

// Sends on libatspi's connection to the application through libdbus, which
// writes each call on its own and times each out on its own.
std::vector<Reply> call_all_on(DBusConnection* bus, const std::vector<Message>& calls,
                               int timeout_ms, desktop::AxError unsupported) {
  if (bus) drop_unclaimed(bus);
  std::vector<Pending> pending(calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    DBusPendingCall* sent = nullptr;
    if (bus && calls[i] &&
        dbus_connection_send_with_reply(bus, calls[i].get(), &sent, timeout_ms)) {
      pending[i].reset(sent);
    }
  }
  const bool written = bus && write_within(bus, timeout_ms);

  std::vector<Reply> replies(calls.size());
  bool timed_out = false;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (!pending[i]) {
      replies[i].error = calls[i] ? desktop::kAxFailure : desktop::kAxInvalidElement;
      continue;
    }
    // Each wait counts its timeout afresh, so after one call went unanswered
    // the application counts as hung and the rest are not waited for.
    if (!written || (timed_out && !dbus_pending_call_get_completed(pending[i].get()))) {
      dbus_pending_call_cancel(pending[i].get());
      replies[i].error = desktop::kAxCannotComplete;
      continue;
    }
    dbus_pending_call_block(pending[i].get());
    Message answer(dbus_pending_call_steal_reply(pending[i].get()));
    if (!answer) {
      replies[i].error = desktop::kAxCannotComplete;
      continue;
    }
    replies[i] = reply_from(std::move(answer), unsupported);
    // libdbus answers a call that timed out with a NoReply error of its own.
    timed_out = replies[i].error == desktop::kAxCannotComplete;
  }
  return replies;
}

// The agent's own connection to an application's peer-to-peer server, kept on
// libatspi's object for the application so that it lives as long as that does.
struct PeerSlot {
  std::unique_ptr<PeerConnection> connection;
  bool none = false;  // the application has no such server, or not one this can reach
};

GQuark peer_key() {
  static const GQuark key = g_quark_from_static_string("ombrix-peer-connection");
  return key;
}

PeerSlot& peer_slot(AtspiApplication* application) {
  auto* slot = static_cast<PeerSlot*>(g_object_get_qdata(G_OBJECT(application), peer_key()));
  if (!slot) {
    slot = new PeerSlot;
    g_object_set_qdata_full(G_OBJECT(application), peer_key(), slot,
                            [](gpointer data) { delete static_cast<PeerSlot*>(data); });
  }
  return *slot;
}

// The connection for the element's application: asks the application for its
// server's address the first time, and again after a connection broke. Null
// when there is none; `hung` when the application did not answer in time, so
// that the caller does not wait a second time.
PeerConnection* peer_for(AtspiAccessible* accessible, int timeout_ms, bool& hung) {
  AtspiObject* object = ATSPI_OBJECT(accessible);
  PeerSlot& slot = peer_slot(object->app);
  if (slot.none) return nullptr;
  if (slot.connection && !slot.connection->broken()) return slot.connection.get();
  slot.connection.reset();
  std::vector<Message> ask;
  ask.emplace_back(
      dbus_message_new_method_call(object->app->bus_name, "/org/a11y/atspi/accessible/root",
                                   "org.a11y.atspi.Application", "GetApplicationBusAddress"));
  const Reply answer = std::move(
      call_all_on(object->app->bus, ask, timeout_ms, desktop::kAxAttributeUnsupported).front());
  DBusMessageIter iter;
  const char* address = "";
  if (answer.error == desktop::kAxSuccess && dbus_message_iter_init(answer.message.get(), &iter) &&
      dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_STRING) {
    dbus_message_iter_get_basic(&iter, &address);
  }
  switch (answer.error) {
    case desktop::kAxSuccess:
    case desktop::kAxAttributeUnsupported:
      break;
    case desktop::kAxCannotComplete:
      hung = true;
      return nullptr;
    default:
      // Gone or failing: libatspi's connection tells the caller how. Not asked again: Qt answers
      // that there is no such object, and asking before every call doubled each round trip.
      slot.none = true;
      return nullptr;
  }
  slot.connection = PeerConnection::open(address, timeout_ms);
  slot.none = !slot.connection;
  return slot.connection.get();
}

}  // namespace

Message new_call(AtspiAccessible* accessible, const char* interface, const char* method) {
  if (!connection_of(accessible)) return nullptr;
  AtspiObject* object = ATSPI_OBJECT(accessible);
  return Message(
      dbus_message_new_method_call(object->app->bus_name, object->path, interface, method));
}

Message new_property_read(AtspiAccessible* accessible, const char* interface, const char* name) {
  Message message = new_call(accessible, "org.freedesktop.DBus.Properties", "Get");
  if (message) {
    dbus_message_append_args(message.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                             DBUS_TYPE_INVALID);
  }
  return message;
}

std::vector<Reply> call_all(AtspiAccessible* accessible, std::vector<Message> calls, int timeout_ms,
                            desktop::AxError unsupported) {
  bool hung = false;
  PeerConnection* peer =
      connection_of(accessible) ? peer_for(accessible, timeout_ms, hung) : nullptr;
  if (peer) {
    PeerConnection::Answers answers = peer->call_all(calls, timeout_ms);
    std::vector<Reply> replies(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (answers.messages[i]) {
        replies[i] = reply_from(std::move(answers.messages[i]), unsupported);
      } else if (!calls[i] || answers.peer_gone) {
        replies[i].error = desktop::kAxInvalidElement;
      } else {
        replies[i].error = desktop::kAxCannotComplete;
      }
    }
    return replies;
  }
  if (hung) {
    std::vector<Reply> replies(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
      replies[i].error = calls[i] ? desktop::kAxCannotComplete : desktop::kAxInvalidElement;
    }
    return replies;
  }
  return call_all_on(connection_of(accessible), calls, timeout_ms, unsupported);
}

Reply call_one(AtspiAccessible* accessible, Message call, int timeout_ms,
               desktop::AxError unsupported) {
  std::vector<Message> calls;
  calls.push_back(std::move(call));
  return std::move(call_all(accessible, std::move(calls), timeout_ms, unsupported).front());
}

std::vector<Reply> call_bus_daemon(std::vector<Message> calls, int timeout_ms) {
  return call_all_on(atspi_get_a11y_bus(), calls, timeout_ms, desktop::kAxAttributeUnsupported);
}

bool boolean_answer(const Reply& reply) {
  DBusMessageIter iter;
  if (!reply.message || !dbus_message_iter_init(reply.message.get(), &iter) ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_BOOLEAN) {
    return false;
  }
  dbus_bool_t value = FALSE;
  dbus_message_iter_get_basic(&iter, &value);
  return value;
}

}  // namespace ombrix::linux_desktop
