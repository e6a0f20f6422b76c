#pragma once

// Requests about many windows sent together through the connection's XCB side, and their
// replies read afterwards: one round trip for the lot, where Xlib waits for each reply before
// sending the next request. A reply never read is discarded with the batch.

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adapters/linux_desktop/x_connection.h"
#include "ports/platform_value.h"

namespace ombrix::linux_desktop {

// A property as the server gave it: its type, item size and bytes; type None when unset.
struct PropertyValue {
  Atom type = None;
  int format = 0;
  std::string bytes;

  // 32-bit items of `wanted` type (CARDINAL, WINDOW, ATOM); empty otherwise.
  std::vector<unsigned long> longs(Atom wanted) const;
  // 8-bit items of `wanted` type.
  std::optional<std::string> chars(Atom wanted) const;
};

// A frame's decorations around its client (_NET_FRAME_EXTENTS); none when the window manager
// sets none.
struct FrameExtents {
  long left = 0, right = 0, top = 0, bottom = 0;
};
FrameExtents frame_extents_from(const std::vector<unsigned long>& items);

// What a window's attributes and geometry say together, as XGetWindowAttributes gives them.
struct WindowAttributes {
  bool viewable = false;
  bool input_output = false;
  bool override_redirect = false;
  desktop::Rect bounds;  // border included
};

class XBatch {
 public:
  explicit XBatch(XConnection& x);
  ~XBatch();
  XBatch(const XBatch&) = delete;
  XBatch& operator=(const XBatch&) = delete;

  // Each asks now and returns the number its reply is read back by.
  std::size_t property(Window window, Atom property, Atom type, std::uint32_t words);
  std::size_t children(Window window);
  std::size_t attributes(Window window);
  // The process that created `window` (X Resource extension 1.2), where the server tells it.
  std::size_t creator(Window window);
  // A client's frame in root coordinates, its decorations included.
  std::size_t frame(Window client);
  // A text property: UTF8_STRING when set, else the legacy Latin-1 one.
  std::size_t text(Window window, const char* utf8_property, const char* legacy_property);

  PropertyValue property_value(std::size_t asked);
  // Bottom to top; empty when the window went away.
  std::vector<Window> children_value(std::size_t asked);
  // Nothing when the window went away.
  std::optional<WindowAttributes> attributes_value(std::size_t asked);
  std::optional<long> creator_value(std::size_t asked);
  // Nothing once the window is gone.
  std::optional<desktop::Rect> frame_value(std::size_t asked);
  std::optional<std::string> text_value(std::size_t asked);

 private:
  // The sequence number of a reply, cleared once read.
  std::optional<unsigned int> take(std::size_t asked);

  XConnection& x_;
  xcb_connection_t* connection_;
  std::vector<std::optional<unsigned int>> pending_;
};

}  // namespace ombrix::linux_desktop
