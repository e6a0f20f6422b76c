#pragma once

// One connection to the X server for the whole adapter, with the atoms it asks
// about and typed readers of window properties. Used from the request thread
// only.

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::linux_desktop {

// Latin-1 text (STRING properties) as UTF-8.
std::string utf8_from_latin1(std::string_view latin1);

class XConnection {
 public:
  // Nothing when DISPLAY names no reachable server.
  static std::unique_ptr<XConnection> open();
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  Display* display() const { return display_; }
  Window root() const { return root_; }
  Atom atom(const char* name);

  // A property's 32-bit items (CARDINAL, WINDOW, ATOM): empty when absent.
  std::vector<unsigned long> longs(Window window, const char* property, Atom type);
  std::optional<unsigned long> cardinal(Window window, const char* property);
  // A text property: UTF8_STRING when set, else the legacy Latin-1 one.
  std::optional<std::string> text(Window window, const char* utf8_property,
                                  const char* legacy_property);
  bool has_property(Window window, const char* property);
  // The process of the client that created `window`, as the server knows it from
  // the client's socket (X Resource extension 1.2); nothing for a remote client
  // or a server without the extension.
  std::optional<long> creator_pid(Window window);
  bool has_client_ids() const { return has_client_ids_; }

  // Sends an EWMH client message to the root window, as pagers do.
  void send_root_message(Window window, const char* message, long data0, long data1 = 0,
                         long data2 = 0);

 private:
  explicit XConnection(Display* display);
  Display* display_;
  Window root_;
  bool has_client_ids_ = false;
};

}  // namespace ombrix::linux_desktop
