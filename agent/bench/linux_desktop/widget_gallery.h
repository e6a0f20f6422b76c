#pragma once

// The widget gallery (gtk3-widget-factory) the benchmarks read and photograph: started on
// first use with the adapter connected to the session, ended when the benchmarks are done.

#include <sys/types.h>

#include <memory>

#include "adapters/linux_desktop/linux_platform.h"

namespace ombrix::bench {

struct Gallery {
  pid_t pid = -1;
  std::unique_ptr<linux_desktop::LinuxPlatform> desktop;
  desktop::ElementHandle window;  // empty when the gallery did not come up
};

Gallery& gallery();

}  // namespace ombrix::bench
