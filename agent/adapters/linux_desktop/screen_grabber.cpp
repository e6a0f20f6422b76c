#include "adapters/linux_desktop/screen_grabber.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>

namespace ombrix::linux_desktop {

void XImageDeleter::operator()(XImage* image) const {
  if (image) XDestroyImage(image);
}

namespace {

// The 8-bit value of one colour channel of a pixel.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long maximum = mask >> shift;
  return static_cast<std::uint8_t>(value * 255 / maximum);
}

bool in_server_layout(const XImage& image) {
  return image.bits_per_pixel == 32 && image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 &&
         image.blue_mask == 0xFF && image.byte_order == LSBFirst;
}

}  // namespace

ScreenGrabber::ScreenGrabber(XConnection& x)
    : x_(x), shm_available_(XShmQueryExtension(x.display()) == True) {}

ScreenGrabber::~ScreenGrabber() {
  release_shared();
}

void ScreenGrabber::release_shared() {
  if (!image_) return;
  XShmDetach(x_.display(), &segment_);
  XSync(x_.display(), False);
  XDestroyImage(image_);
  shmdt(segment_.shmaddr);
  image_ = nullptr;
}

XImage* ScreenGrabber::shared_image(unsigned int width, unsigned int height) {
  if (image_ && image_->width == static_cast<int>(width) &&
      image_->height == static_cast<int>(height)) {
    return image_;
  }
  release_shared();
  Display* display = x_.display();
  const int screen = DefaultScreen(display);
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                  static_cast<unsigned int>(DefaultDepth(display, screen)), ZPixmap,
                                  nullptr, &segment_, width, height);
  if (!image) return nullptr;
  const auto size = static_cast<std::size_t>(image->bytes_per_line) * height;
  segment_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (segment_.shmid < 0) {
    XDestroyImage(image);
    return nullptr;
  }
  segment_.shmaddr = image->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
  segment_.readOnly = False;
  const bool attached =
      segment_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &segment_) == True;
  XSync(display, False);
  // Marked for removal now, the segment goes away with its last attachment.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    return nullptr;
  }
  image_ = image;
  return image_;
}

ServerPixels ScreenGrabber::in_common_layout(XImage* image) {
  const auto width = static_cast<std::size_t>(image->width);
  const auto height = static_cast<std::size_t>(image->height);
  if (in_server_layout(*image)) {
    return {reinterpret_cast<std::uint8_t*>(image->data), width, height,
            static_cast<std::size_t>(image->bytes_per_line)};
  }
  converted_.resize(width * height * 4);
  std::uint8_t* out = converted_.data();
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x, out += 4) {
      const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
      out[0] = channel(pixel, image->blue_mask);
      out[1] = channel(pixel, image->green_mask);
      out[2] = channel(pixel, image->red_mask);
      out[3] = 0;
    }
  }
  return {converted_.data(), width, height, width * 4};
}

std::optional<ServerPixels> ScreenGrabber::grab(const desktop::Rect& area) {
  const auto width = static_cast<unsigned int>(area.width);
  const auto height = static_cast<unsigned int>(area.height);
  if (width == 0 || height == 0) return std::nullopt;
  const int x = static_cast<int>(area.x);
  const int y = static_cast<int>(area.y);
  if (shm_available_) {
    if (XImage* image = shared_image(width, height)) {
      if (XShmGetImage(x_.display(), x_.root(), image, x, y, AllPlanes)) {
        return in_common_layout(image);
      }
    }
    // A server that takes the extension but refuses it (a remote one) gets plain reads.
    shm_available_ = false;
    release_shared();
  }
  plain_.reset(XGetImage(x_.display(), x_.root(), x, y, width, height, AllPlanes, ZPixmap));
  if (!plain_) return std::nullopt;
  return in_common_layout(plain_.get());
}

}  // namespace ombrix::linux_desktop
