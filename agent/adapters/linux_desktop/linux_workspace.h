#pragma once

// The workspace over an EWMH window manager, /proc and desktop-entry files. A
// running application is a process owning managed windows (window_owner); its
// name and identifier are those of the desktop entry it matches (by
// StartupWMClass, by id against WM_CLASS, or by command), else its WM_CLASS
// class. Installed applications appear as "<Name>.app" entries of the
// /Applications folder, so that the agent finds them by name as on a Mac, and
// opening such a path runs the entry's command; links open with xdg-open.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapters/linux_desktop/desktop_entries.h"
#include "adapters/linux_desktop/x_clipboard.h"
#include "adapters/linux_desktop/x_connection.h"
#include "ports/workspace.h"

namespace ombrix::linux_desktop {

// The folder whose listing shows the installed applications.
inline constexpr std::string_view kApplicationsFolder = "/Applications";

class LinuxWorkspace final : public desktop::Workspace {
 public:
  explicit LinuxWorkspace(XConnection& x) : x_(x) {}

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

  // The name localized_name gives for a process.
  std::string application_name(desktop::Pid pid);

  struct Identity {
    std::string name;
    std::optional<std::string> bundle_id;
  };

 private:
  Identity identify(desktop::Pid pid);
  // The identity of the application a handle stands for, looked up on first asking.
  const Identity& identity_of(const desktop::ApplicationHandle& app);
  std::optional<DesktopEntry> entry_at_path(std::string_view path);
  // The CLIPBOARD selection, connected on first use; null when that failed.
  XClipboard* clipboard();
  std::unique_ptr<XClipboard> clipboard_;
  InstalledApplications installed_;

  XConnection& x_;
};

// Runs `arguments` detached from the agent (own session, standard streams on
// /dev/null, reaped by init); false when it could not be started.
bool spawn_detached(const std::vector<std::string>& arguments);

}  // namespace ombrix::linux_desktop
