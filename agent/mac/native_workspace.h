#pragma once

// The workspace port over AppKit and Foundation: NSWorkspace,
// NSRunningApplication, NSURL, NSBundle and NSFileManager, one message a
// method. Applications are handed out as retained NSRunningApplication
// objects. Every method drains its own autorelease pool, so the port works
// from a thread that has none.

#include "macos/workspace.h"

namespace ombrix::mac {

class NativeWorkspace final : public macos::Workspace {
 public:
  std::vector<macos::ApplicationHandle> running_applications() override;
  macos::ApplicationHandle frontmost_application() override;
  macos::ApplicationHandle running_application_with_pid(macos::Pid pid) override;

  std::optional<std::string> localized_name(const macos::ApplicationHandle& app) override;
  std::optional<std::string> bundle_identifier(const macos::ApplicationHandle& app) override;
  macos::Pid process_identifier(const macos::ApplicationHandle& app) override;
  bool is_hidden(const macos::ApplicationHandle& app) override;
  std::int64_t activation_policy(const macos::ApplicationHandle& app) override;
  bool is_terminated(const macos::ApplicationHandle& app) override;
  bool unhide(const macos::ApplicationHandle& app) override;
  bool activate(const macos::ApplicationHandle& app, std::uint64_t options) override;

  std::optional<macos::Url> url_with_string(std::string_view text) override;
  macos::Url file_url_with_path(std::string_view path) override;
  std::optional<std::string> last_path_component(const macos::Url& url) override;
  bool open_url(const macos::Url& url) override;
  std::optional<macos::Url> url_for_application(std::string_view bundle_identifier) override;
  std::optional<std::string> bundle_identifier_at_path(std::string_view path) override;
  std::optional<std::vector<std::string>> contents_of_directory(std::string_view path) override;
};

}  // namespace ombrix::mac
