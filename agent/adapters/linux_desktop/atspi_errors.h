#pragma once

// AXError numbers for AT-SPI failures, from the D-Bus error name or, where
// libatspi only passes its message on, from that message: a call that timed
// out "cannot complete", an interface or method the object lacks is an
// unsupported attribute or action, an object or application that went away is
// an invalid element, and anything else a plain failure.

#include <string_view>

#include "ports/accessibility.h"

namespace ombrix::linux_desktop {

desktop::AxError ax_error_for_dbus(std::string_view name_or_message,
                                   desktop::AxError unsupported = desktop::kAxAttributeUnsupported);

}  // namespace ombrix::linux_desktop
