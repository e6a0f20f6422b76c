#include "adapters/native_mac/native_screen_capture.h"

#include <Block.h>

#include <vector>

#include "adapters/native_mac/image_pixels.h"
#include "adapters/native_mac/jpeg_encoding.h"
#include "adapters/native_mac/objc_bridge.h"
#include "ombrix/apple/screen_capture_kit.h"

namespace ombrix::mac {
namespace {

using desktop::CaptureError;

void retain_image(const void* ref) noexcept {
  CFRetain(ref);
}

void release_image(const void* ref) noexcept {
  CFRelease(ref);
}

constexpr desktop::RefCounting kImageCounting{retain_image, release_image};

CGImageRef image_of(const desktop::ImageHandle& image) {
  return static_cast<CGImageRef>(const_cast<void*>(image.get()));
}

std::optional<CaptureError> error_of(NSError* error) {
  if (error == nil) return std::nullopt;
  return CaptureError{[error code], utf8_of([error localizedDescription]).value_or("")};
}

}  // namespace

void NativeScreenCapture::get_shareable_content(bool exclude_desktop_windows,
                                                bool on_screen_windows_only,
                                                desktop::ContentCompletion completion) {
  @autoreleasepool {
    void (^handler)(SCShareableContent*, NSError*) =
        Block_copy(^(SCShareableContent* content, NSError* error) {
          @autoreleasepool {
            completion(desktop::ShareableContentHandle::retain(content, kObjcCounting),
                       error_of(error));
          }
        });
    [SCShareableContent getShareableContentExcludingDesktopWindows:exclude_desktop_windows
                                               onScreenWindowsOnly:on_screen_windows_only
                                                 completionHandler:handler];
    Block_release(handler);
  }
}

std::vector<desktop::ShareableDisplay> NativeScreenCapture::displays(
    const desktop::ShareableContentHandle& content) {
  @autoreleasepool {
    return convert_objects<SCDisplay>(
        [object_of<SCShareableContent>(content) displays], [](SCDisplay* display) {
          return desktop::ShareableDisplay{
              [display displayID], desktop::CaptureDisplayHandle::retain(display, kObjcCounting)};
        });
  }
}

std::vector<desktop::ShareableApplication> NativeScreenCapture::applications(
    const desktop::ShareableContentHandle& content) {
  @autoreleasepool {
    return convert_objects<SCRunningApplication>(
        [object_of<SCShareableContent>(content) applications], [](SCRunningApplication* app) {
          return desktop::ShareableApplication{
              utf8_of([app bundleIdentifier]),
              desktop::CaptureApplicationHandle::retain(app, kObjcCounting)};
        });
  }
}

desktop::ContentFilterHandle NativeScreenCapture::create_filter(
    const desktop::CaptureDisplayHandle& display,
    std::span<const desktop::CaptureApplicationHandle> excluded_applications) {
  @autoreleasepool {
    std::vector<id> excluded;
    excluded.reserve(excluded_applications.size());
    for (const auto& app : excluded_applications) excluded.push_back(object_of<NSObject>(app));
    NSArray* applications = [[NSArray alloc] initWithObjects:excluded.data() count:excluded.size()];
    NSArray* no_windows = [NSArray new];
    SCContentFilter* filter = [[SCContentFilter alloc] initWithDisplay:object_of<SCDisplay>(display)
                                                 excludingApplications:applications
                                                      exceptingWindows:no_windows];
    [no_windows release];
    [applications release];
    return desktop::ContentFilterHandle::adopt(filter, kObjcCounting);
  }
}

void NativeScreenCapture::capture_image(const desktop::ContentFilterHandle& filter,
                                        const desktop::StreamConfiguration& configuration,
                                        desktop::ImageCompletion completion) {
  @autoreleasepool {
    SCStreamConfiguration* stream = [SCStreamConfiguration new];
    [stream setWidth:configuration.width];
    [stream setHeight:configuration.height];
    [stream setShowsCursor:configuration.shows_cursor];
    if (const std::optional<desktop::Rect>& source = configuration.source_rect) {
      [stream setSourceRect:CGRect{{source->x, source->y}, {source->width, source->height}}];
    }
    if (configuration.srgb) [stream setColorSpaceName:kCGColorSpaceSRGB];
    void (^handler)(CGImageRef, NSError*) = Block_copy(^(CGImageRef image, NSError* error) {
      @autoreleasepool {
        completion(desktop::ImageHandle::retain(image, kImageCounting), error_of(error));
      }
    });
    [SCScreenshotManager captureImageWithFilter:object_of<SCContentFilter>(filter)
                                  configuration:stream
                              completionHandler:handler];
    Block_release(handler);
    [stream release];
  }
}

std::uint64_t NativeScreenCapture::image_width(const desktop::ImageHandle& image) {
  return CGImageGetWidth(image_of(image));
}

std::uint64_t NativeScreenCapture::image_height(const desktop::ImageHandle& image) {
  return CGImageGetHeight(image_of(image));
}

desktop::JpegResult NativeScreenCapture::encode_jpeg(const desktop::ImageHandle& image,
                                                     double quality) {
  return mac::encode_jpeg(image_of(image), quality);
}

desktop::ImageHandle NativeScreenCapture::draw_on_pixels(
    desktop::ImageHandle image, const std::function<void(desktop::PixelView)>& draw) {
  return desktop::ImageHandle::adopt(mac::draw_on_pixels(image_of(image), draw), kImageCounting);
}

}  // namespace ombrix::mac
