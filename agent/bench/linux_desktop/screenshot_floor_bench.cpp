// A long-lived agent's `state` with a screenshot (no elements) against its floor: the X
// server's pixels through MIT-SHM and libjpeg-turbo encoding a picture of the answer's size at
// its quality straight from the server's pixel layout, with nothing in between. The two
// alternate in each iteration, with the widget gallery in front, on whatever screen the
// session has (scripts/linux-session
// --screen 2560x1600 for a screen the answer scales to 1280 pixels); "ratio" is the state's wall
// time over the floor's. "without_screenshot_ms" is the same state without its screenshot,
// taken in turn with the others: what the state reads besides the picture; "screenshot_ratio"
// is the difference of the two over the floor.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "adapters/simulated_mac/capture/jpeg_encoder.h"
#include "agent_context.h"
#include "desktop/state/state_command.h"
#include "json/writer.h"
#include "widget_gallery.h"

namespace {

using Clock = std::chrono::steady_clock;

// The whole root window in one shared-memory image, grabbed again on every call.
class SharedGrab {
 public:
  explicit SharedGrab(Display* display) : display_(display) {
    const int screen = DefaultScreen(display);
    width_ = static_cast<unsigned>(DisplayWidth(display, screen));
    height_ = static_cast<unsigned>(DisplayHeight(display, screen));
    image_ = XShmCreateImage(display, DefaultVisual(display, screen),
                             static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                             &segment_, width_, height_);
    if (!image_) return;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height_,
                            IPC_CREAT | 0600);
    segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    attached_ = XShmAttach(display, &segment_) == True;
    XSync(display, False);
    shmctl(segment_.shmid, IPC_RMID, nullptr);
  }
  ~SharedGrab() {
    if (!image_) return;
    if (attached_) XShmDetach(display_, &segment_);
    XSync(display_, False);
    shmdt(segment_.shmaddr);
    image_->data = nullptr;
    XDestroyImage(image_);
  }
  SharedGrab(const SharedGrab&) = delete;
  SharedGrab& operator=(const SharedGrab&) = delete;

  // 32-bit pixels, blue first in memory: what a 24-bit TrueColor server gives.
  bool usable() const {
    return attached_ && image_->bits_per_pixel == 32 && image_->byte_order == LSBFirst &&
           image_->red_mask == 0xFF0000 && image_->blue_mask == 0xFF;
  }
  bool grab() {
    return XShmGetImage(display_, DefaultRootWindow(display_), image_, 0, 0, AllPlanes) == True;
  }
  const XImage& image() const { return *image_; }
  unsigned width() const { return width_; }
  unsigned height() const { return height_; }

 private:
  Display* display_;
  unsigned width_ = 0;
  unsigned height_ = 0;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
};

// Blue-first 32-bit rows of one size, `stride` bytes apart.
struct BgrxPicture {
  const unsigned char* data = nullptr;
  unsigned width = 0;
  unsigned height = 0;
  std::size_t stride = 0;
};

// libjpeg-turbo's baseline JPEG of `picture` into a buffer kept between calls; its size.
unsigned long encode_bgrx(const BgrxPicture& picture, int quality, unsigned char** buffer,
                          unsigned long* capacity) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned long size = *capacity;
  jpeg_mem_dest(&info, buffer, &size);
  info.image_width = picture.width;
  info.image_height = picture.height;
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg takes non-const rows but only reads them.
    JSAMPROW row = const_cast<JSAMPROW>(picture.data + info.next_scanline * picture.stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  *capacity = std::max(*capacity, size);
  return size;
}

void BM_StateScreenshotAgainstFloor(benchmark::State& state) {
  ombrix::bench::Gallery& gallery = ombrix::bench::gallery();
  Display* display = XOpenDisplay(nullptr);
  if (!gallery.desktop || !display) {
    state.SkipWithError("no desktop session (run under scripts/linux-session)");
    if (display) XCloseDisplay(display);
    return;
  }
  {
    SharedGrab floor_grab(display);
    if (!floor_grab.usable() || !floor_grab.grab()) {
      state.SkipWithError("the X server gives no 32-bit shared-memory image");
      XCloseDisplay(display);
      return;
    }
    ombrix::AgentContext context{gallery.desktop->platform(), {}, {}, {}};
    ombrix::StateCommand request;
    request.elements = false;
    ombrix::json::CountingSink sink;
    const auto answer = ombrix::desktop::run_state(context, request);
    if (!answer.ok()) {
      state.SkipWithError(answer.error().message.c_str());
      XCloseDisplay(display);
      return;
    }
    const ombrix::json::Object& screenshot = answer->as_object().find("screenshot")->as_object();
    const auto width = static_cast<unsigned>(screenshot.find("width")->as_unsigned());
    const auto height = static_cast<unsigned>(screenshot.find("height")->as_unsigned());
    // The floor encodes a picture of the answer's size: the grab itself, or every n-th pixel
    // of it for a larger screen (taken once; the filter is the state's to pay for).
    const XImage& grabbed = floor_grab.image();
    BgrxPicture picture{reinterpret_cast<const unsigned char*>(grabbed.data), width, height,
                        static_cast<std::size_t>(grabbed.bytes_per_line)};
    std::vector<unsigned char> sampled;
    if (width != floor_grab.width() || height != floor_grab.height()) {
      sampled.resize(std::size_t{width} * height * 4);
      for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
          const std::size_t from = std::size_t{y} * floor_grab.height() / height * picture.stride +
                                   std::size_t{x} * floor_grab.width() / width * 4;
          std::copy_n(picture.data + from, 4, &sampled[(std::size_t{y} * width + x) * 4]);
        }
      }
      picture = {sampled.data(), width, height, std::size_t{width} * 4};
    }
    const int quality = ombrix::sim::jpeg_quality_setting(request.quality);
    unsigned char* buffer = nullptr;
    unsigned long capacity = 0;
    ombrix::StateCommand bare = request;
    bare.screenshot = false;
    Clock::duration in_state{}, in_bare{}, in_floor{};
    for (auto _ : state) {
      auto start = Clock::now();
      const auto outcome = ombrix::desktop::run_state(context, request);
      if (!outcome.ok()) {
        state.SkipWithError(outcome.error().message.c_str());
        break;
      }
      ombrix::json::write_compact(*outcome, sink);
      in_state += Clock::now() - start;
      start = Clock::now();
      const auto without = ombrix::desktop::run_state(context, bare);
      if (without.ok()) ombrix::json::write_compact(*without, sink);
      in_bare += Clock::now() - start;
      start = Clock::now();
      floor_grab.grab();
      benchmark::DoNotOptimize(encode_bgrx(picture, quality, &buffer, &capacity));
      in_floor += Clock::now() - start;
    }
    std::free(buffer);
    const auto ms = [&](Clock::duration spent) {
      return std::chrono::duration<double, std::milli>(spent).count() /
             static_cast<double>(state.iterations());
    };
    state.counters["screen_width"] = floor_grab.width();
    state.counters["answer_width"] = width;
    state.counters["state_ms"] = ms(in_state);
    state.counters["floor_ms"] = ms(in_floor);
    state.counters["without_screenshot_ms"] = ms(in_bare);
    state.counters["screenshot_ratio"] = (ms(in_state) - ms(in_bare)) / ms(in_floor);
    state.counters["ratio"] = ms(in_state) / ms(in_floor);
  }
  XCloseDisplay(display);
}
BENCHMARK(BM_StateScreenshotAgainstFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
