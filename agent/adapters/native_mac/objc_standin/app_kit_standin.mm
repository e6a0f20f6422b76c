// NSWorkspace, NSRunningApplication, NSURL, NSBundle, NSFileManager and NSPasteboard of the
// Objective-C stand-in, answered by the simulated Mac bound to the stand-in:
// each message is the simulated workspace port's matching call.

#include "adapters/native_mac/objc_bridge.h"
#include "adapters/native_mac/objc_standin/foundation_objects.h"
#include "adapters/native_mac/standin/simulated_mac_binding.h"
#include "adapters/simulated_mac/simulated_mac.h"

namespace {

using ombrix::desktop::ApplicationHandle;
using ombrix::desktop::Url;
using ombrix::objc_standin::string_or_nil;
using ombrix::objc_standin::string_with;

ombrix::desktop::Workspace& workspace() {
  return ombrix::standin::bound_mac();
}

std::string utf8_of(NSString* string) {
  return ombrix::mac::utf8_of(string).value_or("");
}

NSURL* url_with(const std::optional<Url>& url) {
  if (!url) return nil;
  NSURL* object = [NSURL new];
  object->_ombrixAbsoluteString = [string_with(url->absolute) retain];
  return [object autorelease];
}

NSRunningApplication* application_with(ApplicationHandle handle) {
  if (!handle) return nil;
  NSRunningApplication* object = [NSRunningApplication new];
  object->_ombrixApplication = new ApplicationHandle(std::move(handle));
  return [object autorelease];
}

const ApplicationHandle& handle_of(NSRunningApplication* app) {
  return *static_cast<const ApplicationHandle*>(app->_ombrixApplication);
}

}  // namespace

@implementation NSURL
+ (instancetype)URLWithString:(NSString*)URLString {
  return url_with(workspace().url_with_string(utf8_of(URLString)));
}
+ (NSURL*)fileURLWithPath:(NSString*)path {
  return url_with(workspace().file_url_with_path(utf8_of(path)));
}
- (NSString*)absoluteString {
  return _ombrixAbsoluteString;
}
- (NSString*)lastPathComponent {
  return string_or_nil(workspace().last_path_component(Url{utf8_of(_ombrixAbsoluteString)}));
}
- (void)dealloc {
  [_ombrixAbsoluteString release];
  [super dealloc];
}
@end

@implementation NSBundle
+ (instancetype)bundleWithPath:(NSString*)path {
  NSBundle* bundle = [NSBundle new];
  bundle->_ombrixPath = [path retain];
  return [bundle autorelease];
}
- (NSString*)bundleIdentifier {
  return string_or_nil(workspace().bundle_identifier_at_path(utf8_of(_ombrixPath)));
}
- (void)dealloc {
  [_ombrixPath release];
  [super dealloc];
}
@end

@implementation NSFileManager
+ (NSFileManager*)defaultManager {
  return ombrix::objc_standin::singleton_of(self);
}
- (NSArray*)contentsOfDirectoryAtPath:(NSString*)path error:(NSError**)error {
  const auto entries = workspace().contents_of_directory(utf8_of(path));
  if (!entries) {
    if (error != nullptr) *error = ombrix::objc_standin::error_with(260, "No such folder");
    return nil;
  }
  std::vector<id> names;
  for (const std::string& entry : *entries) names.push_back(string_with(entry));
  return ombrix::objc_standin::array_with(names);
}
@end

@implementation NSRunningApplication
+ (instancetype)runningApplicationWithProcessIdentifier:(pid_t)pid {
  return application_with(workspace().running_application_with_pid(pid));
}
- (NSString*)localizedName {
  return string_or_nil(workspace().localized_name(handle_of(self)));
}
- (NSString*)bundleIdentifier {
  return string_or_nil(workspace().bundle_identifier(handle_of(self)));
}
- (pid_t)processIdentifier {
  return workspace().process_identifier(handle_of(self));
}
- (BOOL)isHidden {
  return workspace().is_hidden(handle_of(self));
}
- (NSApplicationActivationPolicy)activationPolicy {
  return workspace().activation_policy(handle_of(self));
}
- (BOOL)isTerminated {
  return workspace().is_terminated(handle_of(self));
}
- (BOOL)unhide {
  return workspace().unhide(handle_of(self));
}
- (BOOL)hide {
  return workspace().hide(handle_of(self));
}
- (BOOL)terminate {
  return workspace().terminate(handle_of(self));
}
- (BOOL)activateWithOptions:(NSApplicationActivationOptions)options {
  return workspace().activate(handle_of(self), options);
}
- (void)dealloc {
  delete static_cast<ApplicationHandle*>(_ombrixApplication);
  [super dealloc];
}
@end

@implementation NSWorkspace
+ (NSWorkspace*)sharedWorkspace {
  return ombrix::objc_standin::singleton_of(self);
}
- (NSArray*)runningApplications {
  std::vector<id> apps;
  for (ApplicationHandle& handle : workspace().running_applications()) {
    apps.push_back(application_with(std::move(handle)));
  }
  return ombrix::objc_standin::array_with(apps);
}
- (NSRunningApplication*)frontmostApplication {
  return application_with(workspace().frontmost_application());
}
- (BOOL)openURL:(NSURL*)url {
  return workspace().open_url(Url{utf8_of([url absoluteString])});
}
- (NSURL*)URLForApplicationWithBundleIdentifier:(NSString*)bundleIdentifier {
  return url_with(workspace().url_for_application(utf8_of(bundleIdentifier)));
}
@end

@implementation NSPasteboard
+ (NSPasteboard*)generalPasteboard {
  return ombrix::objc_standin::singleton_of(self);
}
- (NSArray*)types {
  const auto types = workspace().pasteboard_types();
  if (!types) return nil;
  std::vector<id> names;
  for (const std::string& type : *types) names.push_back(string_with(type));
  return ombrix::objc_standin::array_with(names);
}
- (NSString*)stringForType:(NSPasteboardType)dataType {
  // The simulated pasteboard holds text only.
  if (utf8_of(dataType) != ombrix::sim::kPasteboardTextType) return nil;
  return string_or_nil(workspace().pasteboard_string());
}
- (NSInteger)clearContents {
  workspace().clear_pasteboard();
  return 0;
}
- (BOOL)setString:(NSString*)string forType:(NSPasteboardType)dataType {
  if (utf8_of(dataType) != ombrix::sim::kPasteboardTextType) return NO;
  return workspace().set_pasteboard_string(utf8_of(string));
}
@end
