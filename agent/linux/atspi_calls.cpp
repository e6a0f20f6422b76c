#include "linux/atspi_calls.h"

#include <poll.h>

#include <chrono>

#include "linux/atspi_errors.h"

namespace ombrix::linux_desktop {
namespace {

struct PendingDeleter {
  void operator()(DBusPendingCall* pending) const { dbus_pending_call_unref(pending); }
};
using Pending = std::unique_ptr<DBusPendingCall, PendingDeleter>;

DBusConnection* connection_of(AtspiAccessible* accessible) {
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
                            macos::AxError unsupported) {
  DBusConnection* bus = connection_of(accessible);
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
      replies[i].error = calls[i] ? macos::kAxFailure : macos::kAxInvalidElement;
      continue;
    }
    // Each wait counts its timeout afresh, so after one call went unanswered
    // the application counts as hung and the rest are not waited for.
    if (!written || (timed_out && !dbus_pending_call_get_completed(pending[i].get()))) {
      dbus_pending_call_cancel(pending[i].get());
      replies[i].error = macos::kAxCannotComplete;
      continue;
    }
    dbus_pending_call_block(pending[i].get());
    Message reply(dbus_pending_call_steal_reply(pending[i].get()));
    if (!reply) {
      replies[i].error = macos::kAxCannotComplete;
    } else if (dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_ERROR) {
      const char* name = dbus_message_get_error_name(reply.get());
      replies[i].error = ax_error_for_dbus(name ? name : "", unsupported);
      // libdbus answers a call that timed out with a NoReply error of its own.
      timed_out = replies[i].error == macos::kAxCannotComplete;
    } else {
      replies[i].message = std::move(reply);
    }
  }
  return replies;
}

Reply call_one(AtspiAccessible* accessible, Message call, int timeout_ms,
               macos::AxError unsupported) {
  std::vector<Message> calls;
  calls.push_back(std::move(call));
  return std::move(call_all(accessible, std::move(calls), timeout_ms, unsupported).front());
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
