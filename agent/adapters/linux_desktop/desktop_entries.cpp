#include "adapters/linux_desktop/desktop_entries.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace ombrix::linux_desktop {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

std::vector<std::filesystem::path> application_dirs() {
  std::vector<std::filesystem::path> dirs;
  const char* data_home = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (data_home && *data_home) {
    dirs.emplace_back(data_home);
  } else if (home && *home) {
    dirs.push_back(std::filesystem::path(home) / ".local/share");
  }
  const char* data_dirs = std::getenv("XDG_DATA_DIRS");
  std::string_view list = data_dirs && *data_dirs ? data_dirs : "/usr/local/share:/usr/share";
  while (!list.empty()) {
    const std::size_t end = list.find(':');
    if (std::string_view dir = list.substr(0, end); !dir.empty()) dirs.emplace_back(dir);
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  for (auto& dir : dirs) dir /= "applications";
  return dirs;
}

std::string desktop_file_id(const std::filesystem::path& relative) {
  std::string id = relative.generic_string();
  id.resize(id.size() - std::string_view(".desktop").size());
  for (char& c : id) {
    if (c == '/') c = '-';
  }
  return id;
}

}  // namespace

std::optional<DesktopEntry> parse_desktop_entry(std::string_view text, std::string id) {
  DesktopEntry entry;
  entry.id = std::move(id);
  bool in_main_group = false;
  bool application = false;
  std::istringstream lines{std::string(text)};
  for (std::string raw; std::getline(lines, raw);) {
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_main_group) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, equals));
    const std::string_view value = trim(line.substr(equals + 1));
    if (key == "Type") application = value == "Application";
    if (key == "Name") entry.name = value;
    if (key == "Exec") entry.exec = value;
    if (key == "StartupWMClass") entry.startup_class = value;
    if ((key == "NoDisplay" || key == "Hidden") && value == "true") entry.no_display = true;
  }
  if (!application || entry.name.empty() || entry.exec.empty()) return std::nullopt;
  return entry;
}

std::vector<std::string> exec_arguments(std::string_view exec) {
  std::vector<std::string> arguments;
  std::string current;
  bool in_argument = false;
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size()) {
        current.push_back(exec[++i]);
      } else {
        current.push_back(c);
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (in_argument) arguments.push_back(std::move(current));
      current.clear();
      in_argument = false;
      continue;
    }
    in_argument = true;
    if (c == '"') {
      quoted = true;
    } else if (c == '%' && i + 1 < exec.size()) {
      // Field codes stand for files, links and icons the launcher would pass; none are.
      if (exec[++i] == '%') current.push_back('%');
    } else {
      current.push_back(c);
    }
  }
  if (in_argument) arguments.push_back(std::move(current));
  // An argument that was only a field code is gone altogether.
  std::erase_if(arguments, [](const std::string& argument) { return argument.empty(); });
  return arguments;
}

namespace {

std::optional<timespec> modified_time(const std::filesystem::path& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return status.st_mtim;
}

// The entries below `dirs`, each folder visited added to `folders` with its time, taken
// before it is listed so that a change while listing shows next time.
template <typename AddFolder>
std::vector<DesktopEntry> read_entries(const std::vector<std::filesystem::path>& dirs,
                                       AddFolder add_folder) {
  std::vector<DesktopEntry> entries;
  std::set<std::string> seen;
  for (const std::filesystem::path& dir : dirs) {
    add_folder(dir);
    std::error_code error;
    std::filesystem::recursive_directory_iterator files(dir, error);
    if (error) continue;
    for (const auto& file : files) {
      if (file.is_directory(error)) {
        add_folder(file.path());
        continue;
      }
      if (!file.is_regular_file(error) || file.path().extension() != ".desktop") continue;
      std::string id = desktop_file_id(file.path().lexically_relative(dir));
      if (!seen.insert(id).second) continue;
      std::ifstream stream(file.path());
      std::ostringstream text;
      text << stream.rdbuf();
      if (auto entry = parse_desktop_entry(text.str(), std::move(id))) {
        entries.push_back(std::move(*entry));
      }
    }
  }
  return entries;
}

bool same_time(const std::optional<timespec>& a, const std::optional<timespec>& b) {
  if (!a || !b) return !a && !b;
  return a->tv_sec == b->tv_sec && a->tv_nsec == b->tv_nsec;
}

// File times advance by the kernel's clock tick, not by the nanosecond: a folder changed
// within this of a read may change again without its time moving.
constexpr std::chrono::milliseconds kTimeResolution{50};

}  // namespace

std::vector<DesktopEntry> installed_applications() {
  return read_entries(application_dirs(), [](const std::filesystem::path&) {});
}

bool InstalledApplications::current() const {
  if (!entries_ || folders_.empty() || roots_ != application_dirs()) return false;
  return std::all_of(folders_.begin(), folders_.end(), [](const Folder& folder) {
    return same_time(folder.modified, modified_time(folder.path));
  });
}

std::shared_ptr<const std::vector<DesktopEntry>> InstalledApplications::entries() {
  const std::lock_guard lock(mutex_);
  if (current()) return entries_;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto settled_before =
      std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec) - kTimeResolution;
  bool settled = true;
  roots_ = application_dirs();
  folders_.clear();
  entries_ = std::make_shared<const std::vector<DesktopEntry>>(
      read_entries(roots_, [&](const std::filesystem::path& path) {
        const std::optional<timespec> modified = modified_time(path);
        if (modified &&
            std::chrono::seconds(modified->tv_sec) + std::chrono::nanoseconds(modified->tv_nsec) >=
                settled_before) {
          settled = false;
        }
        folders_.push_back({path, modified});
      }));
  if (!settled) folders_.clear();
  return entries_;
}

}  // namespace ombrix::linux_desktop
