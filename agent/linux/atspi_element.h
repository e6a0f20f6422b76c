#pragma once

// Element handles over libatspi objects (GObject references).

#include <atspi/atspi.h>

#include "macos/accessibility.h"
#include "macos/handle.h"

namespace ombrix::linux_desktop {

// Takes over a reference libatspi handed out; empty for null.
macos::ElementHandle adopt_element(AtspiAccessible* accessible);
// The object behind a handle made here, borrowed; null for an empty handle.
AtspiAccessible* accessible_of(const macos::ElementHandle& element);

// The AXError for a libatspi error (which it then frees); kAxSuccess for none.
macos::AxError take_error(GError* error,
                          macos::AxError unsupported = macos::kAxAttributeUnsupported);

}  // namespace ombrix::linux_desktop
