#pragma once

// The workspace as the agent uses it: running applications (NSWorkspace,
// NSRunningApplication), links and application locations (NSURL,
// NSWorkspace), bundle identifiers of bundles on disk (NSBundle), the
// entries of the application folders (NSFileManager) and the general
// pasteboard's text (NSPasteboard). One
// method per message; applications are owned handles; platform strings come
// back as UTF-8 (UTF8String with the UTF-8 byte length), nil as nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/handle.h"
#include "ports/platform_types.h"

namespace ombrix::desktop {

// NSApplicationActivationPolicy values.
inline constexpr std::int64_t kActivationPolicyRegular = 0;
inline constexpr std::int64_t kActivationPolicyAccessory = 1;
inline constexpr std::int64_t kActivationPolicyProhibited = 2;
// NSApplicationActivateAllWindows.
inline constexpr std::uint64_t kActivateAllWindows = 1;

// An NSURL, held by its absolute string.
struct Url {
  std::string absolute;
  bool operator==(const Url&) const = default;
};

class Workspace {
 public:
  virtual ~Workspace() = default;

  // NSWorkspace runningApplications, in the platform's order.
  virtual std::vector<ApplicationHandle> running_applications() = 0;
  // NSWorkspace frontmostApplication; empty when there is none.
  virtual ApplicationHandle frontmost_application() = 0;
  // NSRunningApplication runningApplicationWithProcessIdentifier:; empty when none.
  virtual ApplicationHandle running_application_with_pid(Pid pid) = 0;

  // NSRunningApplication properties.
  virtual std::optional<std::string> localized_name(const ApplicationHandle& app) = 0;
  virtual std::optional<std::string> bundle_identifier(const ApplicationHandle& app) = 0;
  virtual Pid process_identifier(const ApplicationHandle& app) = 0;
  virtual bool is_hidden(const ApplicationHandle& app) = 0;
  virtual std::int64_t activation_policy(const ApplicationHandle& app) = 0;
  virtual bool is_terminated(const ApplicationHandle& app) = 0;
  // unhide; true when the platform accepted it.
  virtual bool unhide(const ApplicationHandle& app) = 0;
  // hide; true when the platform accepted it.
  virtual bool hide(const ApplicationHandle& app) = 0;
  // terminate: asks the application to quit as its own Quit does (it may ask about unsaved
  // documents first, or refuse); true when the request was sent. It may still be running
  // when this returns.
  virtual bool terminate(const ApplicationHandle& app) = 0;
  // activateWithOptions:; true when activation succeeded.
  virtual bool activate(const ApplicationHandle& app, std::uint64_t options) = 0;

  // NSURL URLWithString:; nothing when the text is not a URL.
  virtual std::optional<Url> url_with_string(std::string_view text) = 0;
  // NSURL fileURLWithPath:.
  virtual Url file_url_with_path(std::string_view path) = 0;
  // NSURL lastPathComponent; nothing when nil.
  virtual std::optional<std::string> last_path_component(const Url& url) = 0;
  // NSWorkspace openURL:; true on success.
  virtual bool open_url(const Url& url) = 0;
  // NSWorkspace URLForApplicationWithBundleIdentifier:; nothing when not installed.
  virtual std::optional<Url> url_for_application(std::string_view bundle_identifier) = 0;
  // NSBundle bundleWithPath: then bundleIdentifier; nothing when there is no
  // bundle or it has no identifier.
  virtual std::optional<std::string> bundle_identifier_at_path(std::string_view path) = 0;
  // NSFileManager defaultManager contentsOfDirectoryAtPath:error: the names of
  // the folder's direct entries in the platform's order, as its file system
  // spells them; nothing when the folder cannot be listed.
  virtual std::optional<std::vector<std::string>> contents_of_directory(std::string_view path) = 0;

  // NSPasteboard generalPasteboard types: the union of the types of all its
  // items, without reading any data; nothing when nil.
  virtual std::optional<std::vector<std::string>> pasteboard_types() = 0;
  // NSPasteboard generalPasteboard stringForType: NSPasteboardTypeString;
  // nothing when no item holds text.
  virtual std::optional<std::string> pasteboard_string() = 0;
  // NSPasteboard generalPasteboard clearContents.
  virtual void clear_pasteboard() = 0;
  // NSPasteboard generalPasteboard setString:forType: NSPasteboardTypeString;
  // true on success.
  virtual bool set_pasteboard_string(std::string_view text) = 0;
};

}  // namespace ombrix::desktop
