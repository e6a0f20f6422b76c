#pragma once

// The platform services a handler reaches through the agent context: one
// reference per port. Whoever builds the context (the Mac adapters, or the
// simulated Mac) owns the services and keeps them alive for the context's life.

#include "macos/accessibility.h"
#include "macos/screen_capture.h"
#include "macos/window_server.h"
#include "macos/workspace.h"

namespace ombrix::macos {

struct Platform {
  Accessibility& accessibility;
  WindowServer& window_server;
  Workspace& workspace;
  ScreenCapture& screen_capture;
};

}  // namespace ombrix::macos
