#pragma once

// The workspace port over AppKit and Foundation: NSWorkspace,
// NSRunningApplication, NSURL, NSBundle, NSFileManager and NSPasteboard, one message a
// method. Applications are handed out as retained NSRunningApplication
// objects. Every method drains its own autorelease pool, so the port works
// from a thread that has none.

#include "ports/workspace.h"

namespace ombrix::mac {

class NativeWorkspace final : public desktop::Workspace {
 public:
  std::vector<desktop::ApplicationHandle> running_applications() override;
  desktop::ApplicationHandle frontmost_application() override;
  desktop::ApplicationHandle running_application_with_pid(desktop::Pid pid) override;

  std::optional<std::string> localized_name(const desktop::ApplicationHandle& app) override;
  std::optional<std::string> bundle_identifier(const desktop::ApplicationHandle& app) override;
  desktop::Pid process_identifier(const desktop::ApplicationHandle& app) override;
  bool is_hidden(const desktop::ApplicationHandle& app) override;
  std::int64_t activation_policy(const desktop::ApplicationHandle& app) override;
  bool is_terminated(const desktop::ApplicationHandle& app) override;
  bool unhide(const desktop::ApplicationHandle& app) override;
  bool hide(const desktop::ApplicationHandle& app) override;
  bool terminate(const desktop::ApplicationHandle& app) override;
  bool activate(const desktop::ApplicationHandle& app, std::uint64_t options) override;

  std::optional<desktop::Url> url_with_string(std::string_view text) override;
  desktop::Url file_url_with_path(std::string_view path) override;
  std::optional<std::string> last_path_component(const desktop::Url& url) override;
  bool open_url(const desktop::Url& url) override;
  std::optional<desktop::Url> url_for_application(std::string_view bundle_identifier) override;
  std::optional<std::string> bundle_identifier_at_path(std::string_view path) override;
  std::optional<std::vector<std::string>> contents_of_directory(std::string_view path) override;
  std::optional<std::vector<std::string>> pasteboard_types() override;
  std::optional<std::string> pasteboard_string() override;
  void clear_pasteboard() override;
  bool set_pasteboard_string(std::string_view text) override;
};

}  // namespace ombrix::mac
