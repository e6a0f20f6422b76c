#include "adapters/simulated_mac/capture/simulated_screen_capture.h"

#include <algorithm>
#include <utility>

#include "adapters/simulated_mac/capture/display_colour_space.h"
#include "adapters/simulated_mac/capture/jpeg_encoder.h"
#include "adapters/simulated_mac/capture/screen_renderer.h"
#include "ports/window_info.h"

namespace ombrix::sim {
namespace {

using desktop::Pid;
using desktop::PlatformValue;

// Larger captures are refused rather than allocated.
constexpr std::uint64_t kMaxCapturePixels = std::uint64_t{1} << 28;

// A reference-counted capture object; the count of live ones belongs to the
// capture that made it.
struct CaptureObject {
  explicit CaptureObject(std::atomic<long>& live) : live_(live) { ++live_; }
  virtual ~CaptureObject() { --live_; }
  CaptureObject(const CaptureObject&) = delete;
  CaptureObject& operator=(const CaptureObject&) = delete;

  mutable std::atomic<long> references{1};
  std::atomic<long>& live_;
};

void retain_object(const void* ref) noexcept {
  static_cast<const CaptureObject*>(ref)->references.fetch_add(1);
}
void release_object(const void* ref) noexcept {
  const auto* object = static_cast<const CaptureObject*>(ref);
  if (object->references.fetch_sub(1) == 1) delete object;
}
constexpr desktop::RefCounting kCounting{retain_object, release_object};

struct SimDisplayObject final : CaptureObject {
  SimDisplayObject(std::atomic<long>& live, const SimDisplay& display)
      : CaptureObject(live),
        id(display.id),
        bounds(display.bounds),
        wide_gamut(display.wide_gamut) {}
  desktop::DisplayId id;
  desktop::Rect bounds;
  bool wide_gamut;
};

struct SimApplicationObject final : CaptureObject {
  SimApplicationObject(std::atomic<long>& live, Pid app_pid) : CaptureObject(live), pid(app_pid) {}
  Pid pid;
};

struct SimContentObject final : CaptureObject {
  using CaptureObject::CaptureObject;
  std::vector<desktop::ShareableDisplay> displays;
  std::vector<desktop::ShareableApplication> applications;
};

struct SimFilterObject final : CaptureObject {
  using CaptureObject::CaptureObject;
  desktop::CaptureDisplayHandle display;
  std::vector<Pid> excluded;
};

struct SimImageObject final : CaptureObject {
  SimImageObject(std::atomic<long>& live, RgbImage picture, bool display_space = false)
      : CaptureObject(live), image(std::move(picture)), in_display_space(display_space) {}
  RgbImage image;
  // The numbers are the display's colour space's (display_colour_space.h), not sRGB's.
  bool in_display_space;
};

template <typename HandleType>
HandleType adopt(const CaptureObject* object) {
  return HandleType::adopt(object, kCounting);
}

// The object behind a handle this capture issued; null for an empty handle.
template <typename Object, typename HandleType>
const Object* object_of(const HandleType& handle) {
  return static_cast<const Object*>(static_cast<const CaptureObject*>(handle.get()));
}

std::optional<std::int64_t> integer(const desktop::PlatformDictionary& window,
                                    std::string_view key) {
  const PlatformValue* value = window.find(key);
  return value != nullptr && value->number() != nullptr ? value->number()->to_int64()
                                                        : std::nullopt;
}

// The controls a scene's window lists under "controls" for its content to show: each a
// "bounds" as kCGWindowBounds gives them and a "title"; one without bounds is not drawn.
std::vector<RenderedControl> drawn_controls(SimulatedMac& mac,
                                            const desktop::PlatformDictionary& window) {
  std::vector<RenderedControl> controls;
  const PlatformValue* list = window.find("controls");
  if (list == nullptr || list->array() == nullptr) return controls;
  for (const PlatformValue& entry : *list->array()) {
    const desktop::PlatformDictionary* control = entry.dictionary();
    if (control == nullptr) continue;
    const PlatformValue* bounds_value = control->find("bounds");
    const auto bounds = bounds_value ? mac.rect_from_dictionary(*bounds_value) : std::nullopt;
    if (!bounds) continue;
    const PlatformValue* title = control->find("title");
    controls.push_back(
        {*bounds, title != nullptr && title->string() != nullptr ? *title->string() : ""});
  }
  return controls;
}

// The scene's on-screen windows as drawn, leaving out the excluded owners.
std::vector<RenderedWindow> visible_windows(SimulatedMac& mac, const std::vector<Pid>& excluded) {
  std::vector<RenderedWindow> windows;
  const auto& list = mac.scene().windows;
  if (!list || list->array() == nullptr) return windows;
  for (const PlatformValue& entry : *list->array()) {
    const desktop::PlatformDictionary* window = entry.dictionary();
    if (window == nullptr) continue;
    const auto owner = integer(*window, desktop::window_info::kOwnerPid);
    if (owner && std::ranges::find(excluded, static_cast<Pid>(*owner)) != excluded.end()) continue;
    const PlatformValue* bounds_value = window->find(desktop::window_info::kBounds);
    const auto bounds = bounds_value ? mac.rect_from_dictionary(*bounds_value) : std::nullopt;
    if (!bounds) continue;
    const PlatformValue* name = window->find(desktop::window_info::kName);
    windows.push_back({integer(*window, desktop::window_info::kNumber).value_or(0), *bounds,
                       name != nullptr && name->string() != nullptr ? *name->string() : "",
                       drawn_controls(mac, *window)});
  }
  return windows;
}

template <typename Completion, typename Object>
void schedule(CompletionQueue& queue, const CompletionScript& script, Completion completion,
              Object object) {
  if (script.never) return;  // the handler is dropped unrun
  if (!script.delivers_object) object = Object();
  queue.post(std::chrono::steady_clock::now() + script.delay,
             [completion = std::move(completion), object = std::move(object),
              error = script.error]() mutable { completion(std::move(object), std::move(error)); });
}

}  // namespace

void SimulatedScreenCapture::get_shareable_content(bool, bool,
                                                   desktop::ContentCompletion completion) {
  const Scene& scene = mac_.scene();
  const CaptureScript& script = scene.capture;
  auto* content = new SimContentObject(live_);
  const auto shared = adopt<desktop::ShareableContentHandle>(content);
  for (const SimDisplay& display : scene.displays) {
    if (std::ranges::find(script.unshareable_displays, display.id) !=
        script.unshareable_displays.end()) {
      continue;
    }
    content->displays.push_back(
        {display.id, adopt<desktop::CaptureDisplayHandle>(new SimDisplayObject(live_, display))});
  }
  for (const SimApp& app : scene.apps()) {
    if (app.terminated) continue;
    content->applications.push_back({app.bundle_id, adopt<desktop::CaptureApplicationHandle>(
                                                        new SimApplicationObject(live_, app.pid))});
  }
  // Without the grant, as on a Mac, the content is declined whatever the preflight said.
  if (!scene.screen_recording) {
    const CompletionScript declined{
        script.content.delay,
        desktop::CaptureError{desktop::kCaptureErrorUserDeclined,
                              "The user declined TCCs for application, window, display capture"},
        false, script.content.never};
    schedule(queue_, declined, std::move(completion), shared);
    return;
  }
  schedule(queue_, script.content, std::move(completion), shared);
}

std::vector<desktop::ShareableDisplay> SimulatedScreenCapture::displays(
    const desktop::ShareableContentHandle& content) {
  const auto* object = object_of<SimContentObject>(content);
  return object != nullptr ? object->displays : std::vector<desktop::ShareableDisplay>{};
}

std::vector<desktop::ShareableApplication> SimulatedScreenCapture::applications(
    const desktop::ShareableContentHandle& content) {
  const auto* object = object_of<SimContentObject>(content);
  return object != nullptr ? object->applications : std::vector<desktop::ShareableApplication>{};
}

desktop::ContentFilterHandle SimulatedScreenCapture::create_filter(
    const desktop::CaptureDisplayHandle& display,
    std::span<const desktop::CaptureApplicationHandle> excluded_applications) {
  auto* filter = new SimFilterObject(live_);
  filter->display = display;
  for (const auto& app : excluded_applications) {
    if (const auto* object = object_of<SimApplicationObject>(app)) {
      filter->excluded.push_back(object->pid);
    }
  }
  return adopt<desktop::ContentFilterHandle>(filter);
}

void SimulatedScreenCapture::capture_image(const desktop::ContentFilterHandle& filter,
                                           const desktop::StreamConfiguration& configuration,
                                           desktop::ImageCompletion completion) {
  ++image_captures_;
  const CompletionScript& script = mac_.scene().capture.image;
  const auto* filter_object = object_of<SimFilterObject>(filter);
  const auto* display =
      filter_object != nullptr ? object_of<SimDisplayObject>(filter_object->display) : nullptr;
  const std::uint64_t width = configuration.width;
  const std::uint64_t height = configuration.height;
  if (display == nullptr || width == 0 || height == 0 || width > kMaxCapturePixels / height) {
    // What the platform answers for a capture it cannot make.
    CompletionScript refusal = script;
    refusal.delivers_object = false;
    refusal.error = desktop::CaptureError{0, display == nullptr
                                                 ? "The content filter has no display"
                                                 : "The stream configuration has an invalid size"};
    schedule(queue_, refusal, std::move(completion), desktop::ImageHandle());
    return;
  }
  // A source rectangle draws that part of the display only, scaled to the configured size.
  desktop::Rect area = display->bounds;
  if (const std::optional<desktop::Rect>& source = configuration.source_rect) {
    area = desktop::Rect{area.x + source->x, area.y + source->y, source->width, source->height};
  }
  ScreenPicture picture{area, visible_windows(mac_, filter_object->excluded),
                        configuration.shows_cursor, mac_.scene().pointer};
  if (script.never) return;
  const bool display_space = display->wide_gamut && !configuration.srgb;
  // Drawing happens on the completion thread, as the platform's own capture would.
  queue_.post(std::chrono::steady_clock::now() + script.delay,
              [this, script, width, height, display_space, picture = std::move(picture),
               completion = std::move(completion)]() mutable {
                desktop::ImageHandle image;
                if (script.delivers_object) {
                  RgbImage pixels = render_screen(picture, width, height);
                  if (display_space) srgb_to_display_space(pixels);
                  image = adopt<desktop::ImageHandle>(
                      new SimImageObject(live_, std::move(pixels), display_space));
                }
                completion(std::move(image), script.error);
              });
}

std::uint64_t SimulatedScreenCapture::image_width(const desktop::ImageHandle& image) {
  const auto* object = object_of<SimImageObject>(image);
  return object != nullptr ? object->image.width : 0;
}

std::uint64_t SimulatedScreenCapture::image_height(const desktop::ImageHandle& image) {
  const auto* object = object_of<SimImageObject>(image);
  return object != nullptr ? object->image.height : 0;
}

desktop::JpegResult SimulatedScreenCapture::encode_jpeg(const desktop::ImageHandle& image,
                                                        double quality) {
  if (const auto& failure = mac_.scene().capture.jpeg_failure) return *failure;
  const auto* object = object_of<SimImageObject>(image);
  auto bytes = object != nullptr ? sim::encode_jpeg(object->image, quality) : std::nullopt;
  if (!bytes) return desktop::JpegFailure::kFinalizeFailed;
  return std::move(*bytes);
}

desktop::ImageHandle SimulatedScreenCapture::draw_on_pixels(
    desktop::ImageHandle image, const std::function<void(desktop::PixelView)>& draw) {
  const auto* object = object_of<SimImageObject>(image);
  if (object == nullptr) return {};
  // The only reference may change its picture: no one else can see it. Drawn as in an sRGB
  // context, a picture in the display's colour space is converted.
  if (object->in_display_space) {
    RgbImage pixels = object->image;
    display_space_to_srgb(pixels);
    image = create_image(std::move(pixels));
  } else if (object->references.load() != 1) {
    image = create_image(object->image);
  }
  auto* own = const_cast<SimImageObject*>(object_of<SimImageObject>(image));
  draw(desktop::PixelView::of(own->image));
  return image;
}

const desktop::RgbImage* SimulatedScreenCapture::pixels_of(
    const desktop::ImageHandle& image) const {
  const auto* object = object_of<SimImageObject>(image);
  return object != nullptr ? &object->image : nullptr;
}

bool SimulatedScreenCapture::in_display_space(const desktop::ImageHandle& image) const {
  const auto* object = object_of<SimImageObject>(image);
  return object != nullptr && object->in_display_space;
}

desktop::ImageHandle SimulatedScreenCapture::create_image(desktop::RgbImage pixels) {
  return adopt<desktop::ImageHandle>(new SimImageObject(live_, std::move(pixels)));
}

}  // namespace ombrix::sim
