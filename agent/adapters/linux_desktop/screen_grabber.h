#pragma once

// Reads an area of the X screen into RGB: through a shared-memory image kept
// for the area's size (the MIT-SHM extension), or with XGetImage when the
// server has no shared memory for us (a remote display).

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <optional>

#include "adapters/linux_desktop/x_connection.h"
#include "adapters/simulated_mac/capture/rgb_image.h"
#include "ports/platform_value.h"

namespace ombrix::linux_desktop {

class ScreenGrabber {
 public:
  explicit ScreenGrabber(XConnection& x);
  ~ScreenGrabber();
  ScreenGrabber(const ScreenGrabber&) = delete;
  ScreenGrabber& operator=(const ScreenGrabber&) = delete;

  // The pixels of `area` (root coordinates); nothing when the server refuses.
  std::optional<sim::RgbImage> grab(const desktop::Rect& area);

 private:
  XImage* shared_image(unsigned int width, unsigned int height);
  void release_shared();

  XConnection& x_;
  bool shm_available_ = false;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
};

}  // namespace ombrix::linux_desktop
