#include "adapters/linux_desktop/x_batch.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>

#include <cstdlib>
#include <memory>

namespace ombrix::linux_desktop {
namespace {

struct FreeDeleter {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// A reply, or nothing for an error (a window gone meanwhile), which is freed here.
template <typename T, typename Cookie, typename Read>
Reply<T> reply_of(xcb_connection_t* connection, Read read, std::optional<unsigned int> sequence) {
  if (!sequence) return nullptr;
  xcb_generic_error_t* error = nullptr;
  Reply<T> reply(read(connection, Cookie{*sequence}, &error));
  std::free(error);
  return reply;
}

}  // namespace

FrameExtents frame_extents_from(const std::vector<unsigned long>& items) {
  if (items.size() < 4) return {};
  return {static_cast<long>(items[0]), static_cast<long>(items[1]), static_cast<long>(items[2]),
          static_cast<long>(items[3])};
}

std::vector<unsigned long> PropertyValue::longs(Atom wanted) const {
  if (type != wanted || format != 32) return {};
  std::vector<unsigned long> items(bytes.size() / 4);
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::uint32_t item = 0;
    bytes.copy(reinterpret_cast<char*>(&item), 4, i * 4);
    items[i] = item;
  }
  return items;
}

std::optional<std::string> PropertyValue::chars(Atom wanted) const {
  if (type != wanted || format != 8) return std::nullopt;
  return bytes;
}

XBatch::XBatch(XConnection& x) : x_(x), connection_(XGetXCBConnection(x.display())) {}

XBatch::~XBatch() {
  for (const std::optional<unsigned int>& sequence : pending_) {
    if (sequence) xcb_discard_reply(connection_, *sequence);
  }
}

std::size_t XBatch::property(Window window, Atom property, Atom type, std::uint32_t words) {
  pending_.push_back(xcb_get_property(connection_, 0, static_cast<xcb_window_t>(window),
                                      static_cast<xcb_atom_t>(property),
                                      static_cast<xcb_atom_t>(type), 0, words)
                         .sequence);
  return pending_.size() - 1;
}

std::size_t XBatch::children(Window window) {
  pending_.push_back(xcb_query_tree(connection_, static_cast<xcb_window_t>(window)).sequence);
  return pending_.size() - 1;
}

std::size_t XBatch::attributes(Window window) {
  const auto id = static_cast<xcb_window_t>(window);
  pending_.push_back(xcb_get_window_attributes(connection_, id).sequence);
  pending_.push_back(xcb_get_geometry(connection_, id).sequence);
  return pending_.size() - 2;
}

std::size_t XBatch::creator(Window window) {
  if (!x_.has_client_ids()) {
    pending_.emplace_back();
  } else {
    const xcb_res_client_id_spec_t spec{static_cast<std::uint32_t>(window),
                                        XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    pending_.push_back(xcb_res_query_client_ids(connection_, 1, &spec).sequence);
  }
  return pending_.size() - 1;
}

std::size_t XBatch::frame(Window client) {
  const auto id = static_cast<xcb_window_t>(client);
  pending_.push_back(xcb_get_geometry(connection_, id).sequence);
  pending_.push_back(
      xcb_translate_coordinates(connection_, id, static_cast<xcb_window_t>(x_.root()), 0, 0)
          .sequence);
  property(client, x_.atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, 4);
  return pending_.size() - 3;
}

std::size_t XBatch::text(Window window, const char* utf8_property, const char* legacy_property) {
  // Texts up to 256 KiB.
  constexpr std::uint32_t kTextWords = 65536;
  const std::size_t asked =
      property(window, x_.atom(utf8_property), x_.atom("UTF8_STRING"), kTextWords);
  property(window, x_.atom(legacy_property), XA_STRING, kTextWords);
  return asked;
}

std::optional<unsigned int> XBatch::take(std::size_t asked) {
  return std::exchange(pending_.at(asked), std::nullopt);
}

PropertyValue XBatch::property_value(std::size_t asked) {
  const auto reply = reply_of<xcb_get_property_reply_t, xcb_get_property_cookie_t>(
      connection_, xcb_get_property_reply, take(asked));
  if (!reply) return {};
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get());
  return {reply->type, reply->format,
          std::string(data, data ? static_cast<std::size_t>(length > 0 ? length : 0) : 0)};
}

std::vector<Window> XBatch::children_value(std::size_t asked) {
  const auto reply = reply_of<xcb_query_tree_reply_t, xcb_query_tree_cookie_t>(
      connection_, xcb_query_tree_reply, take(asked));
  if (!reply) return {};
  const xcb_window_t* children = xcb_query_tree_children(reply.get());
  return std::vector<Window>(children, children + xcb_query_tree_children_length(reply.get()));
}

std::optional<WindowAttributes> XBatch::attributes_value(std::size_t asked) {
  const auto attributes =
      reply_of<xcb_get_window_attributes_reply_t, xcb_get_window_attributes_cookie_t>(
          connection_, xcb_get_window_attributes_reply, take(asked));
  const auto geometry = reply_of<xcb_get_geometry_reply_t, xcb_get_geometry_cookie_t>(
      connection_, xcb_get_geometry_reply, take(asked + 1));
  if (!attributes || !geometry) return std::nullopt;
  const int border = geometry->border_width;
  return WindowAttributes{attributes->map_state == XCB_MAP_STATE_VIEWABLE,
                          attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          attributes->override_redirect != 0,
                          {static_cast<double>(geometry->x), static_cast<double>(geometry->y),
                           static_cast<double>(geometry->width + 2 * border),
                           static_cast<double>(geometry->height + 2 * border)}};
}

std::optional<long> XBatch::creator_value(std::size_t asked) {
  const auto reply = reply_of<xcb_res_query_client_ids_reply_t, xcb_res_query_client_ids_cookie_t>(
      connection_, xcb_res_query_client_ids_reply, take(asked));
  if (!reply) return std::nullopt;
  for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem;
       xcb_res_client_id_value_next(&ids)) {
    if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) == 0 ||
        ids.data->length < 4) {
      continue;
    }
    const std::uint32_t pid = *xcb_res_client_id_value_value(ids.data);
    if (pid > 0) return static_cast<long>(pid);
  }
  return std::nullopt;
}

std::optional<desktop::Rect> XBatch::frame_value(std::size_t asked) {
  const auto size = reply_of<xcb_get_geometry_reply_t, xcb_get_geometry_cookie_t>(
      connection_, xcb_get_geometry_reply, take(asked));
  const auto origin =
      reply_of<xcb_translate_coordinates_reply_t, xcb_translate_coordinates_cookie_t>(
          connection_, xcb_translate_coordinates_reply, take(asked + 1));
  const FrameExtents extents = frame_extents_from(property_value(asked + 2).longs(XA_CARDINAL));
  if (!size || !origin || !origin->same_screen) return std::nullopt;
  return desktop::Rect{static_cast<double>(origin->dst_x - extents.left),
                       static_cast<double>(origin->dst_y - extents.top),
                       static_cast<double>(size->width + extents.left + extents.right),
                       static_cast<double>(size->height + extents.top + extents.bottom)};
}

std::optional<std::string> XBatch::text_value(std::size_t asked) {
  if (std::optional<std::string> text = property_value(asked).chars(x_.atom("UTF8_STRING"))) {
    return text;
  }
  if (std::optional<std::string> legacy = property_value(asked + 1).chars(XA_STRING)) {
    return utf8_from_latin1(*legacy);
  }
  return std::nullopt;
}

}  // namespace ombrix::linux_desktop
