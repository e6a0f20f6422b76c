// ScreenCaptureKit of the Objective-C stand-in, answered by the simulated
// capture bound to the stand-in. As the framework does, it copies each
// completion block, runs it on a thread of its own (the simulated capture's),
// late, failing or never as the scene scripts, and releases its copy once it
// can no longer run it.

#include <Block.h>

#include <memory>

#include "adapters/native_mac/objc_standin/foundation_objects.h"
#include "adapters/native_mac/standin/simulated_mac_binding.h"
#include "ombrix/apple/screen_capture_kit.h"

namespace {

using namespace ombrix;

desktop::ScreenCapture& capture() {
  return standin::bound_capture();
}

// The framework's copy of a completion block, released with the last holder.
template <typename BlockType>
class BlockCopy {
 public:
  explicit BlockCopy(BlockType block) : block_(Block_copy(block)) {}
  ~BlockCopy() { Block_release(block_); }
  BlockCopy(const BlockCopy&) = delete;
  BlockCopy& operator=(const BlockCopy&) = delete;
  BlockType get() const { return block_; }

 private:
  BlockType block_;
};

NSError* error_of(const std::optional<desktop::CaptureError>& error) {
  return error ? objc_standin::error_with(error->code, error->description) : nil;
}

template <typename Handle>
const Handle& handle_of(void* ivar) {
  return *static_cast<const Handle*>(ivar);
}

}  // namespace

@implementation SCDisplay
- (CGDirectDisplayID)displayID {
  return _ombrixDisplayID;
}
- (void)dealloc {
  delete static_cast<desktop::CaptureDisplayHandle*>(_ombrixDisplay);
  [super dealloc];
}
@end

@implementation SCRunningApplication
- (NSString*)bundleIdentifier {
  return _ombrixBundleIdentifier;
}
- (void)dealloc {
  delete static_cast<desktop::CaptureApplicationHandle*>(_ombrixApplication);
  [_ombrixBundleIdentifier release];
  [super dealloc];
}
@end

@implementation SCShareableContent
+ (void)getShareableContentExcludingDesktopWindows:(BOOL)excludeDesktopWindows
                               onScreenWindowsOnly:(BOOL)onScreenWindowsOnly
                                 completionHandler:(void (^)(SCShareableContent* shareableContent,
                                                             NSError* error))completionHandler {
  using Handler = void (^)(SCShareableContent*, NSError*);
  auto handler = std::make_shared<BlockCopy<Handler>>(completionHandler);
  capture().get_shareable_content(excludeDesktopWindows, onScreenWindowsOnly,
                                  [handler](desktop::ShareableContentHandle content,
                                            std::optional<desktop::CaptureError> error) {
                                    @autoreleasepool {
                                      SCShareableContent* object = nil;
                                      if (content) {
                                        object = [[SCShareableContent new] autorelease];
                                        object->_ombrixContent =
                                            new desktop::ShareableContentHandle(std::move(content));
                                      }
                                      handler->get()(object, error_of(error));
                                    }
                                  });
}
- (NSArray*)displays {
  std::vector<id> displays;
  for (desktop::ShareableDisplay& display :
       capture().displays(handle_of<desktop::ShareableContentHandle>(_ombrixContent))) {
    SCDisplay* object = [[SCDisplay new] autorelease];
    object->_ombrixDisplayID = display.display_id;
    object->_ombrixDisplay = new desktop::CaptureDisplayHandle(std::move(display.display));
    displays.push_back(object);
  }
  return objc_standin::array_with(displays);
}
- (NSArray*)applications {
  std::vector<id> applications;
  for (desktop::ShareableApplication& app :
       capture().applications(handle_of<desktop::ShareableContentHandle>(_ombrixContent))) {
    SCRunningApplication* object = [[SCRunningApplication new] autorelease];
    object->_ombrixBundleIdentifier = [objc_standin::string_or_nil(app.bundle_identifier) retain];
    object->_ombrixApplication = new desktop::CaptureApplicationHandle(std::move(app.application));
    applications.push_back(object);
  }
  return objc_standin::array_with(applications);
}
- (void)dealloc {
  delete static_cast<desktop::ShareableContentHandle*>(_ombrixContent);
  [super dealloc];
}
@end

@implementation SCContentFilter
- (instancetype)initWithDisplay:(SCDisplay*)display
          excludingApplications:(NSArray*)applications
               exceptingWindows:(NSArray*)exceptingWindows {
  (void)exceptingWindows;  // the agent never excepts a window
  std::vector<desktop::CaptureApplicationHandle> excluded;
  for (NSUInteger i = 0; i < [applications count]; ++i) {
    auto* app = static_cast<SCRunningApplication*>([applications objectAtIndex:i]);
    excluded.push_back(handle_of<desktop::CaptureApplicationHandle>(app->_ombrixApplication));
  }
  const desktop::CaptureDisplayHandle no_display;
  _ombrixFilter = new desktop::ContentFilterHandle(capture().create_filter(
      display != nil ? handle_of<desktop::CaptureDisplayHandle>(display->_ombrixDisplay)
                     : no_display,
      excluded));
  return self;
}
- (void)dealloc {
  delete static_cast<desktop::ContentFilterHandle*>(_ombrixFilter);
  [super dealloc];
}
@end

@implementation SCStreamConfiguration
- (void)setWidth:(size_t)width {
  _ombrixWidth = width;
}
- (void)setHeight:(size_t)height {
  _ombrixHeight = height;
}
- (void)setShowsCursor:(BOOL)showsCursor {
  _ombrixShowsCursor = showsCursor;
}
- (void)setSourceRect:(CGRect)sourceRect {
  _ombrixSourceRect = sourceRect;
}
// Assigned, not retained, as the property is declared: the names are constants.
- (void)setColorSpaceName:(CFStringRef)colorSpaceName {
  _ombrixColorSpaceName = colorSpaceName;
}
@end

@implementation SCScreenshotManager
+ (void)captureImageWithFilter:(SCContentFilter*)contentFilter
                 configuration:(SCStreamConfiguration*)config
             completionHandler:
                 (void (^)(CGImageRef sampleBuffer, NSError* error))completionHandler {
  using Handler = void (^)(CGImageRef, NSError*);
  auto handler = std::make_shared<BlockCopy<Handler>>(completionHandler);
  // An empty source rectangle, the default, streams the whole display.
  const CGRect source = config->_ombrixSourceRect;
  std::optional<desktop::Rect> source_rect;
  if (source.size.width > 0 && source.size.height > 0) {
    source_rect =
        desktop::Rect{source.origin.x, source.origin.y, source.size.width, source.size.height};
  }
  capture().capture_image(
      handle_of<desktop::ContentFilterHandle>(contentFilter->_ombrixFilter),
      {config->_ombrixWidth, config->_ombrixHeight, config->_ombrixShowsCursor != NO, source_rect,
       config->_ombrixColorSpaceName != nullptr &&
           CFEqual(config->_ombrixColorSpaceName, kCGColorSpaceSRGB)},
      [handler](desktop::ImageHandle image, std::optional<desktop::CaptureError> error) {
        @autoreleasepool {
          CGImageRef platform_image = image ? standin::image_from_handle(image) : nullptr;
          handler->get()(platform_image, error_of(error));
          if (platform_image != nullptr) CFRelease(platform_image);
        }
      });
}
@end
