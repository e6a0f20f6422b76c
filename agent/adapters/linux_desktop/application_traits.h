#pragma once

// What the adapter learned about an application's toolkit, kept on
// libatspi's object for the application: where its frames are measured from,
// whether it marks what is on screen as showing, and how it reads a text to
// its end. GTK 4 does none of them as the others do: it measures from its
// window's corner, marks only its windows showing and answers nothing for -1.

#include <atspi/atspi.h>

#include "adapters/linux_desktop/element_facts.h"
#include "adapters/linux_desktop/x_connection.h"

namespace ombrix::linux_desktop {

struct ApplicationTraits {
  bool toolkit_read = false;
  bool measures_from_window = false;  // GTK 4: frames from its window's corner
  ToolkitHabits habits;
};

ApplicationTraits& traits_of(AtspiApplication* application);

// Learns the toolkit once (one round trip), and where the frames of
// `window`, the application's window in front, are measured from: a GTK 4
// window, which says it lies at (0, 0), from the corner of its process's X
// window.
void learn_traits(AtspiAccessible* window, double window_x, double window_y, XConnection& x,
                  int timeout_ms);

}  // namespace ombrix::linux_desktop
