#pragma once

// Elements of the adapter's own for windows the accessibility bus does not
// show: the windows of an application with no tree there (Tk and other Xlib
// programs) and a window outside its application's tree (a dialog Chromium
// does not export). Such an application's windows are its process's managed
// windows; such a window is its X window (title, frame, minimized state,
// close button, raising) with no children, so that nothing behind it is
// listed while it is in front.

#include <X11/Xlib.h>

#include <optional>
#include <string_view>

#include "adapters/linux_desktop/x_connection.h"
#include "ports/accessibility.h"

namespace ombrix::linux_desktop {

desktop::ElementHandle bare_application(desktop::Pid pid);
desktop::ElementHandle bare_window(Window client);

// The process or X window behind such an element; nothing for other elements.
std::optional<desktop::Pid> bare_application_pid(const desktop::ElementHandle& element);
std::optional<Window> bare_window_client(const desktop::ElementHandle& element);

// Whether `pid` owns a managed window.
bool owns_managed_window(XConnection& x, desktop::Pid pid);

// An attribute of a bare application or window.
desktop::AttributeRead bare_attribute(XConnection& x, const desktop::ElementHandle& element,
                                      std::string_view attribute);

}  // namespace ombrix::linux_desktop
