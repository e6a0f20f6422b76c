#pragma once

// Installed applications as the freedesktop desktop-entry files describe them:
// the files in the "applications" folder of XDG_DATA_HOME (default
// ~/.local/share) and of each XDG_DATA_DIRS folder (default /usr/local/share
// and /usr/share), the first file of an id winning. A desktop-file id is the
// path below "applications" without ".desktop", folders joined with "-"; it
// stands where a Mac has a bundle identifier.

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::linux_desktop {

struct DesktopEntry {
  std::string id;
  std::string name;           // Name=
  std::string exec;           // Exec=
  std::string startup_class;  // StartupWMClass=
  bool no_display = false;    // NoDisplay=true or Hidden=true
};

// The [Desktop Entry] group of one file, when it describes an application
// with a name and a command.
std::optional<DesktopEntry> parse_desktop_entry(std::string_view text, std::string id);

// The command line of Exec= as arguments: quoting undone, field codes (%f,
// %U, ...) dropped, "%%" kept as "%".
std::vector<std::string> exec_arguments(std::string_view exec);

// Every installed application, read now from the folders above.
std::vector<DesktopEntry> installed_applications();

// The installed applications, read again only when the folders above change: a
// folder's modification time moves when an entry in it is added, removed or
// renamed (as package managers and desktop-file tools install them), so a
// request that identifies eight windows reads the files once, not eight times.
class InstalledApplications {
 public:
  std::shared_ptr<const std::vector<DesktopEntry>> entries();

 private:
  struct Folder {
    std::filesystem::path path;
    std::optional<timespec> modified;  // none while the folder is missing
  };
  bool current() const;

  std::mutex mutex_;
  std::vector<std::filesystem::path> roots_;
  // The roots and every folder below them, as last read; empty when that read must not be
  // kept (a folder changed too recently for its time to tell a later change apart).
  std::vector<Folder> folders_;
  std::shared_ptr<const std::vector<DesktopEntry>> entries_;
};

}  // namespace ombrix::linux_desktop
