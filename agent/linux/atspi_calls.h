#pragma once

// AT-SPI method calls made with libdbus on the application's own connection
// (libatspi keeps the connection; its blocking calls dispatch events whose
// handlers make nested calls, which deadlocks without its cache). Calls can be
// sent together and their answers collected after, one round trip for all.

#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include <memory>
#include <vector>

#include "macos/accessibility.h"

namespace ombrix::linux_desktop {

struct MessageDeleter {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageDeleter>;

// A method call on the element's object; null when the element has no
// application connection.
Message new_call(AtspiAccessible* accessible, const char* interface, const char* method);
// A property read (org.freedesktop.DBus.Properties.Get) on the element's object.
Message new_property_read(AtspiAccessible* accessible, const char* interface, const char* name);

struct Reply {
  macos::AxError error = macos::kAxSuccess;
  Message message;  // the answer when error is kAxSuccess
};

// Sends every call before awaiting any answer; one reply per call, in order.
// A missing call (null) fails with kAxInvalidElement; a D-Bus error becomes
// its AXError, `unsupported` standing for a missing interface or method.
std::vector<Reply> call_all(AtspiAccessible* accessible, std::vector<Message> calls, int timeout_ms,
                            macos::AxError unsupported = macos::kAxAttributeUnsupported);
Reply call_one(AtspiAccessible* accessible, Message call, int timeout_ms,
               macos::AxError unsupported = macos::kAxAttributeUnsupported);

// The boolean a call answered with; false for another answer.
bool boolean_answer(const Reply& reply);

}  // namespace ombrix::linux_desktop
