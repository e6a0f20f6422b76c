#pragma once

#include "macos/window_server.h"

namespace ombrix::macos {

// True only when the session dictionary holds the boolean true under
// "CGSSessionScreenIsLocked"; no session, no key or another kind means unlocked.
bool is_screen_locked(WindowServer& window_server);

}  // namespace ombrix::macos
