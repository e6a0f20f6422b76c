#include "adapters/native_mac/native_workspace.h"

#include "adapters/native_mac/objc_bridge.h"

namespace ombrix::mac {
namespace {

using desktop::ApplicationHandle;
using desktop::Url;

NSRunningApplication* application_of(const ApplicationHandle& app) {
  return object_of<NSRunningApplication>(app);
}

// A borrowed application as a handle of its own.
ApplicationHandle handle_of(NSRunningApplication* app) {
  return ApplicationHandle::retain(app, kObjcCounting);
}

// An autoreleased NSString; nil when the text is not UTF-8.
NSString* string_of(std::string_view utf8) {
  return [new_string(utf8) autorelease];
}

std::optional<Url> url_of(NSURL* url) {
  if (url == nil) return std::nullopt;
  return Url{utf8_of([url absoluteString]).value_or("")};
}

// The NSURL a Url was read from, made again from its absolute string.
NSURL* nsurl_of(const Url& url) {
  NSString* text = string_of(url.absolute);
  return text != nil ? [NSURL URLWithString:text] : nil;
}

}  // namespace

std::vector<ApplicationHandle> NativeWorkspace::running_applications() {
  @autoreleasepool {
    return convert_objects<NSRunningApplication>(
        [[NSWorkspace sharedWorkspace] runningApplications], handle_of);
  }
}

ApplicationHandle NativeWorkspace::frontmost_application() {
  @autoreleasepool {
    return handle_of([[NSWorkspace sharedWorkspace] frontmostApplication]);
  }
}

ApplicationHandle NativeWorkspace::running_application_with_pid(desktop::Pid pid) {
  @autoreleasepool {
    return handle_of([NSRunningApplication runningApplicationWithProcessIdentifier:pid]);
  }
}

std::optional<std::string> NativeWorkspace::localized_name(const ApplicationHandle& app) {
  @autoreleasepool {
    return utf8_of([application_of(app) localizedName]);
  }
}

std::optional<std::string> NativeWorkspace::bundle_identifier(const ApplicationHandle& app) {
  @autoreleasepool {
    return utf8_of([application_of(app) bundleIdentifier]);
  }
}

desktop::Pid NativeWorkspace::process_identifier(const ApplicationHandle& app) {
  return [application_of(app) processIdentifier];
}

bool NativeWorkspace::is_hidden(const ApplicationHandle& app) {
  return [application_of(app) isHidden];
}

std::int64_t NativeWorkspace::activation_policy(const ApplicationHandle& app) {
  return [application_of(app) activationPolicy];
}

bool NativeWorkspace::is_terminated(const ApplicationHandle& app) {
  return [application_of(app) isTerminated];
}

bool NativeWorkspace::unhide(const ApplicationHandle& app) {
  @autoreleasepool {
    return [application_of(app) unhide];
  }
}

bool NativeWorkspace::hide(const ApplicationHandle& app) {
  @autoreleasepool {
    return [application_of(app) hide];
  }
}

bool NativeWorkspace::terminate(const ApplicationHandle& app) {
  @autoreleasepool {
    return [application_of(app) terminate];
  }
}

bool NativeWorkspace::activate(const ApplicationHandle& app, std::uint64_t options) {
  @autoreleasepool {
    return [application_of(app) activateWithOptions:options];
  }
}

std::optional<Url> NativeWorkspace::url_with_string(std::string_view text) {
  @autoreleasepool {
    NSString* string = string_of(text);
    return string != nil ? url_of([NSURL URLWithString:string]) : std::nullopt;
  }
}

Url NativeWorkspace::file_url_with_path(std::string_view path) {
  @autoreleasepool {
    // A path that is not UTF-8 names no file; its URL is that of the empty path.
    NSString* string = string_of(path);
    return url_of([NSURL fileURLWithPath:string != nil ? string : string_of("")]).value_or(Url{});
  }
}

std::optional<std::string> NativeWorkspace::last_path_component(const Url& url) {
  @autoreleasepool {
    return utf8_of([nsurl_of(url) lastPathComponent]);
  }
}

bool NativeWorkspace::open_url(const Url& url) {
  @autoreleasepool {
    NSURL* target = nsurl_of(url);
    return target != nil && [[NSWorkspace sharedWorkspace] openURL:target];
  }
}

std::optional<Url> NativeWorkspace::url_for_application(std::string_view bundle_identifier) {
  @autoreleasepool {
    NSString* identifier = string_of(bundle_identifier);
    if (identifier == nil) return std::nullopt;
    return url_of([[NSWorkspace sharedWorkspace] URLForApplicationWithBundleIdentifier:identifier]);
  }
}

std::optional<std::string> NativeWorkspace::bundle_identifier_at_path(std::string_view path) {
  @autoreleasepool {
    NSString* string = string_of(path);
    if (string == nil) return std::nullopt;
    return utf8_of([[NSBundle bundleWithPath:string] bundleIdentifier]);
  }
}

std::optional<std::vector<std::string>> NativeWorkspace::contents_of_directory(
    std::string_view path) {
  @autoreleasepool {
    NSString* string = string_of(path);
    if (string == nil) return std::nullopt;
    NSArray* names = [[NSFileManager defaultManager] contentsOfDirectoryAtPath:string
                                                                         error:nullptr];
    if (names == nil) return std::nullopt;
    return convert_objects<NSString>(names,
                                     [](NSString* name) { return utf8_of(name).value_or(""); });
  }
}

namespace {

// NSPasteboardTypeString's value, spelled out so that the stand-in needs no constant object.
constexpr std::string_view kPasteboardTextType = "public.utf8-plain-text";

}  // namespace

std::optional<std::vector<std::string>> NativeWorkspace::pasteboard_types() {
  @autoreleasepool {
    NSArray* types = [[NSPasteboard generalPasteboard] types];
    if (types == nil) return std::nullopt;
    return convert_objects<NSString>(types,
                                     [](NSString* type) { return utf8_of(type).value_or(""); });
  }
}

std::optional<std::string> NativeWorkspace::pasteboard_string() {
  @autoreleasepool {
    return utf8_of([[NSPasteboard generalPasteboard] stringForType:string_of(kPasteboardTextType)]);
  }
}

void NativeWorkspace::clear_pasteboard() {
  @autoreleasepool {
    [[NSPasteboard generalPasteboard] clearContents];
  }
}

bool NativeWorkspace::set_pasteboard_string(std::string_view text) {
  @autoreleasepool {
    NSString* string = string_of(text);
    return string != nil &&
           [[NSPasteboard generalPasteboard] setString:string
                                               forType:string_of(kPasteboardTextType)];
  }
}

}  // namespace ombrix::mac
