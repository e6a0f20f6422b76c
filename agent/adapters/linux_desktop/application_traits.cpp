#include "adapters/linux_desktop/application_traits.h"

#include <cstdlib>
#include <string>

#include "adapters/linux_desktop/application_processes.h"
#include "adapters/linux_desktop/atspi_calls.h"
#include "adapters/linux_desktop/desktop_windows.h"

namespace ombrix::linux_desktop {
namespace {

GQuark traits_key() {
  static const GQuark key = g_quark_from_static_string("ombrix-application-traits");
  return key;
}

std::string string_property(const Reply& reply) {
  DBusMessageIter iter;
  DBusMessageIter variant;
  const char* text = "";
  if (reply.error == desktop::kAxSuccess && dbus_message_iter_init(reply.message.get(), &iter) &&
      dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
    dbus_message_iter_recurse(&iter, &variant);
    if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
      dbus_message_iter_get_basic(&variant, &text);
    }
  }
  return text;
}

void read_toolkit(AtspiApplication* application, int timeout_ms, ApplicationTraits& traits) {
  AtspiAccessible* root = application->root;
  if (!root) return;
  std::vector<Message> calls;
  calls.push_back(new_property_read(root, "org.a11y.atspi.Application", "ToolkitName"));
  calls.push_back(new_property_read(root, "org.a11y.atspi.Application", "Version"));
  const std::vector<Reply> replies = call_all(root, std::move(calls), timeout_ms);
  if (replies[0].error == desktop::kAxCannotComplete) return;  // asked again next time
  traits.toolkit_read = true;
  const std::string name = string_property(replies[0]);
  const std::string version = string_property(replies[1]);
  const bool gtk4 = name == "GTK" && std::atoi(version.c_str()) >= 4;
  traits.habits.marks_showing = !gtk4;
  traits.habits.reads_minus_one_as_end = !gtk4;
  traits.measures_from_window = gtk4;
}

// The origin of the client window of `pid` that is active, else of its
// frontmost one; false when the process shows none.
bool client_origin(XConnection& x, desktop::Pid pid, int& origin_x, int& origin_y) {
  const Window active = active_window(x);
  Window chosen = None;
  for (const DesktopWindow& window : on_screen_windows(x)) {
    if (window.pid != pid || window.level != kNormalWindowLevel) continue;
    if (chosen == None || window.client == active) chosen = window.client;
  }
  Window child = None;
  return chosen != None &&
         XTranslateCoordinates(x.display(), chosen, x.root(), 0, 0, &origin_x, &origin_y, &child);
}

}  // namespace

ApplicationTraits& traits_of(AtspiApplication* application) {
  auto* traits =
      static_cast<ApplicationTraits*>(g_object_get_qdata(G_OBJECT(application), traits_key()));
  if (!traits) {
    traits = new ApplicationTraits;
    g_object_set_qdata_full(G_OBJECT(application), traits_key(), traits,
                            [](gpointer data) { delete static_cast<ApplicationTraits*>(data); });
  }
  return *traits;
}

void learn_traits(AtspiAccessible* window, double window_x, double window_y, XConnection& x,
                  int timeout_ms) {
  AtspiApplication* application = ATSPI_OBJECT(window)->app;
  if (!application) return;
  ApplicationTraits& traits = traits_of(application);
  if (!traits.toolkit_read) read_toolkit(application, timeout_ms, traits);
  traits.habits.frame_x = traits.habits.frame_y = 0;
  // Other toolkits give screen coordinates: their window at (0, 0) is at the screen's corner
  // (maximized), not measured from itself.
  if (!traits.measures_from_window || window_x != 0 || window_y != 0) return;
  const ProcessAnswer owner = processes_of(std::span(&window, 1), timeout_ms).front();
  int origin_x = 0;
  int origin_y = 0;
  if (owner.error != desktop::kAxSuccess || !client_origin(x, owner.pid, origin_x, origin_y)) {
    return;
  }
  traits.habits.frame_x = origin_x;
  traits.habits.frame_y = origin_y;
}

}  // namespace ombrix::linux_desktop
