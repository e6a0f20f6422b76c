#pragma once

// Reads an area of the X screen: through a shared-memory image kept for the
// area's size (the MIT-SHM extension), or with XGetImage when the server has no
// shared memory for us (a remote display). The pixels stay where the server put
// them when it uses the common 32-bit layout, and are converted to it otherwise.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "adapters/linux_desktop/x_connection.h"
#include "ports/platform_value.h"

namespace ombrix::linux_desktop {

// Pixels as 32-bit words, blue, green and red first in memory and one byte unused: a 24-bit
// TrueColor server's own layout. Rows `stride` bytes apart.
struct ServerPixels {
  std::uint8_t* data = nullptr;
  std::size_t width = 0;
  std::size_t height = 0;
  std::size_t stride = 0;
};

struct XImageDeleter {
  void operator()(XImage* image) const;
};

class ScreenGrabber {
 public:
  explicit ScreenGrabber(XConnection& x);
  ~ScreenGrabber();
  ScreenGrabber(const ScreenGrabber&) = delete;
  ScreenGrabber& operator=(const ScreenGrabber&) = delete;

  // The pixels of `area` (root coordinates), which the caller may change, until the next
  // grab; nothing when the server refuses.
  std::optional<ServerPixels> grab(const desktop::Rect& area);

 private:
  XImage* shared_image(unsigned int width, unsigned int height);
  void release_shared();
  ServerPixels in_common_layout(XImage* image);

  XConnection& x_;
  bool shm_available_ = false;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
  // XGetImage's image, and a picture in another layout converted.
  std::unique_ptr<XImage, XImageDeleter> plain_;
  std::vector<std::uint8_t> converted_;
};

}  // namespace ombrix::linux_desktop
