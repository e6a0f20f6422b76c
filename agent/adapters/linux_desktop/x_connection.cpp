#include "adapters/linux_desktop/x_connection.h"

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>

#include <cstring>

#include "adapters/linux_desktop/x_batch.h"

namespace ombrix::linux_desktop {
namespace {

// Errors of requests about windows that went away meanwhile are expected;
// Xlib's default handler would end the process.
int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}

struct XFreeDeleter {
  void operator()(unsigned char* data) const {
    if (data) XFree(data);
  }
};

}  // namespace

std::string utf8_from_latin1(std::string_view latin1) {
  std::string utf8;
  for (const char latin : latin1) {
    const auto c = static_cast<unsigned char>(latin);
    if (c < 0x80) {
      utf8.push_back(static_cast<char>(c));
    } else {
      utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return utf8;
}

std::unique_ptr<XConnection> XConnection::open() {
  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  XSetErrorHandler(ignore_x_error);
  return std::unique_ptr<XConnection>(new XConnection(display));
}

XConnection::XConnection(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  has_client_ids_ = XResQueryExtension(display_, &event_base, &error_base) &&
                    XResQueryVersion(display_, &major, &minor) &&
                    (major > 1 || (major == 1 && minor >= 2));
}

XConnection::~XConnection() {
  XCloseDisplay(display_);
}

Atom XConnection::atom(const char* name) {
  return XInternAtom(display_, name, False);
}

std::vector<unsigned long> XConnection::longs(Window window, const char* property, Atom type) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* raw = nullptr;
  if (XGetWindowProperty(display_, window, atom(property), 0, 4096, False, type, &actual_type,
                         &format, &count, &after, &raw) != Success) {
    return {};
  }
  const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
  if (actual_type != type || format != 32 || !data) return {};
  // Xlib hands 32-bit items out as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(static_cast<void*>(data.get()));
  return std::vector<unsigned long>(items, items + count);
}

std::optional<unsigned long> XConnection::cardinal(Window window, const char* property) {
  const std::vector<unsigned long> items = longs(window, property, XA_CARDINAL);
  if (items.empty()) return std::nullopt;
  return items.front();
}

std::optional<std::string> XConnection::text(Window window, const char* utf8_property,
                                             const char* legacy_property) {
  XBatch batch(*this);
  return batch.text_value(batch.text(window, utf8_property, legacy_property));
}

bool XConnection::has_property(Window window, const char* property) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* raw = nullptr;
  if (XGetWindowProperty(display_, window, atom(property), 0, 0, False, AnyPropertyType,
                         &actual_type, &format, &count, &after, &raw) != Success) {
    return false;
  }
  if (raw) XFree(raw);
  return actual_type != None;
}

std::optional<long> XConnection::creator_pid(Window window) {
  if (!has_client_ids_) return std::nullopt;
  XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* ids = nullptr;
  if (XResQueryClientIds(display_, 1, &spec, &count, &ids) != Success) return std::nullopt;
  std::optional<long> pid;
  for (long i = 0; i < count && !pid; ++i) {
    if (XResGetClientIdType(&ids[i]) != XRES_CLIENT_ID_PID) continue;
    if (const pid_t found = XResGetClientPid(&ids[i]); found > 0) pid = found;
  }
  XResClientIdsDestroy(count, ids);
  return pid;
}

void XConnection::send_root_message(Window window, const char* message, long data0, long data1,
                                    long data2) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atom(message);
  event.xclient.format = 32;
  event.xclient.data.l[0] = data0;
  event.xclient.data.l[1] = data1;
  event.xclient.data.l[2] = data2;
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display_);
}

}  // namespace ombrix::linux_desktop
