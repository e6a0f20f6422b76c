#include "adapters/linux_desktop/linux_workspace.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "adapters/linux_desktop/desktop_windows.h"
#include "adapters/linux_desktop/ref_box.h"
#include "adapters/linux_desktop/window_requests.h"

extern char** environ;

namespace ombrix::linux_desktop {
namespace {

using desktop::ApplicationHandle;
using desktop::Pid;

struct RunningProcess {
  Pid pid = 0;
  // Kept with the handle, as a running application's name and identifier are: the state asks
  // for both, and each look-up reads every managed window.
  std::optional<LinuxWorkspace::Identity> identity;
};

constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kAppSuffix = ".app";
// How long activation may take before it counts as refused.
constexpr auto kActivationWait = std::chrono::milliseconds(500);

ApplicationHandle app_handle(Pid pid) {
  return box_handle<ApplicationHandle>(RunningProcess{pid, std::nullopt});
}

Pid pid_of(const ApplicationHandle& app) {
  const RunningProcess* process = unbox<RunningProcess>(app);
  return process ? process->pid : 0;
}

std::string proc_text(Pid pid, const char* file) {
  std::ifstream stream("/proc/" + std::to_string(pid) + "/" + file);
  std::string text;
  std::getline(stream, text);
  return text;
}

// Running and not a zombie.
bool is_running(Pid pid) {
  if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM)) return false;
  const std::string stat = proc_text(pid, "stat");
  const std::size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

std::string executable_name(Pid pid) {
  std::error_code error;
  const auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return error ? proc_text(pid, "comm") : target.filename().string();
}

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The entry describing a program with these window classes and executable.
const DesktopEntry* match_entry(const std::vector<DesktopEntry>& entries,
                                const std::string& instance, const std::string& app_class,
                                const std::string& executable) {
  auto find = [&](auto matches) -> const DesktopEntry* {
    const auto found = std::find_if(entries.begin(), entries.end(), matches);
    return found == entries.end() ? nullptr : &*found;
  };
  if (!app_class.empty()) {
    if (auto* entry = find([&](const DesktopEntry& e) { return e.startup_class == app_class; })) {
      return entry;
    }
    const std::string wanted = lowercase(app_class);
    if (auto* entry = find([&](const DesktopEntry& e) {
          return e.startup_class.empty() &&
                 (lowercase(e.id) == wanted || lowercase(e.id) == lowercase(instance));
        })) {
      return entry;
    }
  }
  return find([&](const DesktopEntry& e) {
    const std::vector<std::string> arguments = exec_arguments(e.exec);
    return !arguments.empty() && std::filesystem::path(arguments.front()).filename() == executable;
  });
}

char hex_digit(unsigned value) {
  return "0123456789ABCDEF"[value & 15];
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

// The path of a file URL; nothing for other URLs.
std::optional<std::string> file_path(const desktop::Url& url) {
  if (!url.absolute.starts_with(kFileScheme)) return std::nullopt;
  return percent_decode(std::string_view(url.absolute).substr(kFileScheme.size()));
}

}  // namespace

bool spawn_detached(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  // setsid -f forks the program into a session of its own and returns at once,
  // so the program is not the agent's child and never its zombie.
  std::vector<std::string> command{"setsid", "-f"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                     fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t child = 0;
  const int error = posix_spawnp(&child, "setsid", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

LinuxWorkspace::Identity LinuxWorkspace::identify(Pid pid) {
  std::string instance;
  std::string app_class;
  for (const ManagedWindow& window : managed_windows(x_)) {
    if (window.pid != pid) continue;
    instance = window.instance;
    app_class = window.app_class;
    if (!app_class.empty()) break;
  }
  const std::string executable = executable_name(pid);
  const auto entries = installed_.entries();
  if (const DesktopEntry* entry = match_entry(*entries, instance, app_class, executable)) {
    return {entry->name, entry->id};
  }
  if (!app_class.empty()) return {app_class, app_class};
  return {proc_text(pid, "comm"), std::nullopt};
}

std::vector<ApplicationHandle> LinuxWorkspace::running_applications() {
  std::vector<Pid> pids;
  for (const ManagedWindow& window : managed_windows(x_)) {
    if (window.pid > 0 && std::find(pids.begin(), pids.end(), window.pid) == pids.end()) {
      pids.push_back(window.pid);
    }
  }
  std::vector<ApplicationHandle> apps;
  for (Pid pid : pids) apps.push_back(app_handle(pid));
  return apps;
}

ApplicationHandle LinuxWorkspace::frontmost_application() {
  const Window active = active_window(x_);
  if (active == None) return {};
  const Pid pid = window_owner(x_, active);
  if (!is_running(pid)) return {};
  return app_handle(pid);
}

ApplicationHandle LinuxWorkspace::running_application_with_pid(Pid pid) {
  if (!is_running(pid)) return {};
  return app_handle(pid);
}

const LinuxWorkspace::Identity& LinuxWorkspace::identity_of(const ApplicationHandle& app) {
  static const Identity kNone;
  RunningProcess* process = unbox<RunningProcess>(app);
  if (!process) return kNone;
  if (!process->identity) process->identity = identify(process->pid);
  return *process->identity;
}

std::optional<std::string> LinuxWorkspace::localized_name(const ApplicationHandle& app) {
  return identity_of(app).name;
}

std::string LinuxWorkspace::application_name(Pid pid) {
  return identify(pid).name;
}

std::optional<std::string> LinuxWorkspace::bundle_identifier(const ApplicationHandle& app) {
  return identity_of(app).bundle_id;
}

Pid LinuxWorkspace::process_identifier(const ApplicationHandle& app) {
  return pid_of(app);
}

bool LinuxWorkspace::is_hidden(const ApplicationHandle& app) {
  bool any = false;
  for (const ManagedWindow& window : managed_windows(x_)) {
    if (window.pid != pid_of(app)) continue;
    if (!window.hidden) return false;
    any = true;
  }
  return any;
}

std::int64_t LinuxWorkspace::activation_policy(const ApplicationHandle& app) {
  const std::vector<ManagedWindow> windows = managed_windows(x_);
  const bool has_window = std::any_of(windows.begin(), windows.end(),
                                      [&](const ManagedWindow& w) { return w.pid == pid_of(app); });
  return has_window ? desktop::kActivationPolicyRegular : desktop::kActivationPolicyProhibited;
}

bool LinuxWorkspace::is_terminated(const ApplicationHandle& app) {
  return !is_running(pid_of(app));
}

bool LinuxWorkspace::unhide(const ApplicationHandle& app) {
  for (const ManagedWindow& window : managed_windows(x_)) {
    if (window.pid != pid_of(app) || !window.hidden) continue;
    XMapWindow(x_.display(), window.client);
  }
  XFlush(x_.display());
  return true;
}

// Hiding an application is iconifying its windows, which the window manager then reports
// hidden.
bool LinuxWorkspace::hide(const ApplicationHandle& app) {
  bool any = false;
  for (const ManagedWindow& window : managed_windows(x_)) {
    if (window.pid != pid_of(app) || window.hidden) continue;
    any = XIconifyWindow(x_.display(), window.client, DefaultScreen(x_.display())) != 0 || any;
  }
  XFlush(x_.display());
  return any;
}

// A polite quit is each window asked to close: the application may ask about unsaved
// documents first, as its own Quit would.
bool LinuxWorkspace::terminate(const ApplicationHandle& app) {
  bool any = false;
  for (const ManagedWindow& window : managed_windows(x_)) {
    if (window.pid != pid_of(app)) continue;
    request_close(x_, window.client);
    any = true;
  }
  return any;
}

bool LinuxWorkspace::activate(const ApplicationHandle& app, std::uint64_t) {
  const Pid pid = pid_of(app);
  Window target = None;
  for (const DesktopWindow& window : on_screen_windows(x_)) {
    if (window.pid == pid && window.level == kNormalWindowLevel) {
      target = window.client;
      break;
    }
  }
  if (target == None) return false;
  // Source 2: a request on the user's behalf, which window managers honour.
  x_.send_root_message(target, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
  const auto deadline = std::chrono::steady_clock::now() + kActivationWait;
  while (active_window(x_) != target) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::optional<desktop::Url> LinuxWorkspace::url_with_string(std::string_view text) {
  // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
  const std::size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos ||
      !std::isalpha(static_cast<unsigned char>(text[0]))) {
    return std::nullopt;
  }
  for (char c : text.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
  }
  for (char c : text) {
    if (static_cast<unsigned char>(c) <= ' ') return std::nullopt;
  }
  return desktop::Url{std::string(text)};
}

desktop::Url LinuxWorkspace::file_url_with_path(std::string_view path) {
  std::string url(kFileScheme);
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || std::string_view("/-._~").find(c) != std::string_view::npos) {
      url.push_back(c);
    } else {
      url.push_back('%');
      url.push_back(hex_digit(byte >> 4));
      url.push_back(hex_digit(byte));
    }
  }
  return desktop::Url{std::move(url)};
}

std::optional<std::string> LinuxWorkspace::last_path_component(const desktop::Url& url) {
  std::string_view path = url.absolute;
  if (const std::size_t scheme = path.find("://"); scheme != std::string_view::npos) {
    path.remove_prefix(scheme + 3);
    path.remove_prefix(std::min(path.size(), path.find('/')));
  }
  path = path.substr(0, path.find_first_of("?#"));
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  if (path.empty()) return std::nullopt;
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos && path.size() > 1) path.remove_prefix(slash + 1);
  return percent_decode(path);
}

std::optional<DesktopEntry> LinuxWorkspace::entry_at_path(std::string_view path) {
  const std::filesystem::path bundle(path);
  const std::string file = bundle.filename().string();
  if (bundle.parent_path() != kApplicationsFolder || !file.ends_with(kAppSuffix)) {
    return std::nullopt;
  }
  const std::string_view name = std::string_view(file).substr(0, file.size() - kAppSuffix.size());
  const auto entries = installed_.entries();
  for (const DesktopEntry& entry : *entries) {
    if (!entry.no_display && entry.name == name) return entry;
  }
  return std::nullopt;
}

bool LinuxWorkspace::open_url(const desktop::Url& url) {
  if (const std::optional<std::string> path = file_path(url)) {
    if (const std::optional<DesktopEntry> entry = entry_at_path(*path)) {
      return spawn_detached(exec_arguments(entry->exec));
    }
  }
  return spawn_detached({"xdg-open", url.absolute});
}

std::optional<desktop::Url> LinuxWorkspace::url_for_application(
    std::string_view bundle_identifier) {
  const auto entries = installed_.entries();
  for (const DesktopEntry& entry : *entries) {
    if (entry.id == bundle_identifier) {
      return file_url_with_path(std::string(kApplicationsFolder) + "/" + entry.name +
                                std::string(kAppSuffix));
    }
  }
  return std::nullopt;
}

std::optional<std::string> LinuxWorkspace::bundle_identifier_at_path(std::string_view path) {
  std::optional<DesktopEntry> entry = entry_at_path(path);
  if (!entry) return std::nullopt;
  return std::move(entry->id);
}

std::optional<std::vector<std::string>> LinuxWorkspace::contents_of_directory(
    std::string_view path) {
  if (path != kApplicationsFolder) {
    std::error_code error;
    std::filesystem::directory_iterator files{std::filesystem::path(path), error};
    if (error) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.path().filename().string());
    return names;
  }
  std::vector<std::string> names;
  const auto entries = installed_.entries();
  for (const DesktopEntry& entry : *entries) {
    if (!entry.no_display) names.push_back(entry.name + std::string(kAppSuffix));
  }
  return names;
}

XClipboard* LinuxWorkspace::clipboard() {
  if (!clipboard_) clipboard_ = XClipboard::open();
  return clipboard_.get();
}

// The selection's targets play the pasteboard's types, markers included.
std::optional<std::vector<std::string>> LinuxWorkspace::pasteboard_types() {
  XClipboard* selection = clipboard();
  return selection ? selection->targets() : std::nullopt;
}

std::optional<std::string> LinuxWorkspace::pasteboard_string() {
  XClipboard* selection = clipboard();
  return selection ? selection->text() : std::nullopt;
}

void LinuxWorkspace::clear_pasteboard() {
  if (XClipboard* selection = clipboard()) selection->clear();
}

bool LinuxWorkspace::set_pasteboard_string(std::string_view text) {
  XClipboard* selection = clipboard();
  return selection && selection->set_text(text);
}

}  // namespace ombrix::linux_desktop
