// The simulated Mac's workspace: running applications, links and bundles.

#include <algorithm>
#include <cctype>
#include <string_view>

#include "adapters/simulated_mac/simulated_mac.h"

namespace ombrix::sim {
namespace {

bool is_hex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

int hex_value(char c) {
  return std::isdigit(static_cast<unsigned char>(c))
             ? c - '0'
             : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// Characters a URL may hold as they stand; everything else must be escaped.
bool allowed_in_url(char c) {
  if (c <= ' ' || c >= 0x7F) return false;
  return std::string_view("\"<>\\^`{|}").find(c) == std::string_view::npos;
}

bool unreserved_in_path(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("-._~/").find(c) != std::string_view::npos;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::vector<desktop::ApplicationHandle> SimulatedMac::running_applications() {
  std::vector<desktop::ApplicationHandle> apps;
  for (SimApp& app : scene_.apps()) apps.push_back(counted(app));
  return apps;
}

desktop::ApplicationHandle SimulatedMac::frontmost_application() {
  apply_timed_changes();
  if (!scene_.frontmost) return {};
  for (SimApp& app : scene_.apps()) {
    if (app.pid == *scene_.frontmost && !app.terminated) return counted(app);
  }
  return {};
}

desktop::ApplicationHandle SimulatedMac::running_application_with_pid(desktop::Pid pid) {
  application_lookups_.push_back(pid);
  for (SimApp& app : scene_.apps()) {
    if (app.pid == pid && !app.terminated) return counted(app);
  }
  return {};
}

std::optional<std::string> SimulatedMac::localized_name(const desktop::ApplicationHandle& app) {
  return app_of(app).name;
}

std::optional<std::string> SimulatedMac::bundle_identifier(const desktop::ApplicationHandle& app) {
  return app_of(app).bundle_id;
}

desktop::Pid SimulatedMac::process_identifier(const desktop::ApplicationHandle& app) {
  return app_of(app).pid;
}

bool SimulatedMac::is_hidden(const desktop::ApplicationHandle& app) {
  return app_of(app).hidden;
}

std::int64_t SimulatedMac::activation_policy(const desktop::ApplicationHandle& app) {
  return app_of(app).policy;
}

bool SimulatedMac::is_terminated(const desktop::ApplicationHandle& app) {
  return app_of(app).terminated;
}

bool SimulatedMac::unhide(const desktop::ApplicationHandle& app) {
  SimApp& target = app_of(app);
  target.hidden = false;
  json::Object record;
  record.set("record", "unhide");
  record.set("pid", target.pid);
  log_.append(std::move(record));
  return true;
}

bool SimulatedMac::hide(const desktop::ApplicationHandle& app) {
  SimApp& target = app_of(app);
  target.hidden = true;
  json::Object record;
  record.set("record", "hide");
  record.set("pid", target.pid);
  log_.append(std::move(record));
  return true;
}

// An application with unsaved documents asks before it quits: its sheet joins the focused
// window, and it keeps running until the person answers.
bool SimulatedMac::terminate(const desktop::ApplicationHandle& app) {
  SimApp& target = app_of(app);
  json::Object record;
  record.set("record", "terminate");
  record.set("pid", target.pid);
  record.set("asks", target.quit_asks != nullptr);
  log_.append(std::move(record));
  if (target.terminated) return false;
  if (target.quit_asks == nullptr) {
    scene_.quit(target.pid);
    return true;
  }
  const desktop::PlatformValue* focused =
      target.ax ? target.ax->attributes.find("AXFocusedWindow") : nullptr;
  const desktop::ElementHandle* window = focused ? focused->element() : nullptr;
  if (window) {
    desktop::PlatformDictionary& attributes = Scene::referenced(*window).attributes;
    desktop::PlatformArray children;
    if (const desktop::PlatformValue* old = attributes.find("AXChildren"); old && old->array()) {
      children = *old->array();
    }
    const bool shown = std::any_of(children.begin(), children.end(), [&](const auto& child) {
      return child.element() && &Scene::referenced(*child.element()) == target.quit_asks;
    });
    if (!shown) children.push_back(Scene::ref(*target.quit_asks));
    attributes.set("AXChildren", desktop::PlatformValue(std::move(children)));
  }
  return true;
}

bool SimulatedMac::activate(const desktop::ApplicationHandle& app, std::uint64_t options) {
  SimApp& target = app_of(app);
  // Sent, but honoured only while no other application is active: the agent is never the
  // active application, and from macOS 14 the active one may refuse.
  const bool activated = target.activates && !target.terminated;
  if (activated && (!scene_.frontmost || *scene_.frontmost == target.pid)) {
    scene_.frontmost = target.pid;
  }
  json::Object record;
  record.set("record", "activate");
  record.set("pid", target.pid);
  record.set("options", options);
  record.set("ok", activated);
  log_.append(std::move(record));
  return activated;
}

std::optional<desktop::Url> SimulatedMac::url_with_string(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!allowed_in_url(text[i])) return std::nullopt;
    if (text[i] == '%' && !(i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2]))) {
      return std::nullopt;
    }
  }
  if (std::count(text.begin(), text.end(), '#') > 1) return std::nullopt;
  return desktop::Url{std::string(text)};
}

desktop::Url SimulatedMac::file_url_with_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (char c : path) {
    if (unreserved_in_path(c)) {
      url += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0xF];
    }
  }
  return {url};
}

std::optional<std::string> SimulatedMac::last_path_component(const desktop::Url& url) {
  std::string_view rest = url.absolute;
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (auto scheme = rest.find(':'); scheme != std::string_view::npos)
    rest.remove_prefix(scheme + 1);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto path = rest.find('/');
    rest = path == std::string_view::npos ? std::string_view() : rest.substr(path);
  }
  while (rest.size() > 1 && rest.ends_with('/')) rest.remove_suffix(1);
  const auto slash = rest.rfind('/');
  if (slash != std::string_view::npos && rest.size() > 1) rest.remove_prefix(slash + 1);
  return percent_decoded(rest);
}

bool SimulatedMac::open_url(const desktop::Url& url) {
  const bool opened = std::find(scene_.open_fails.begin(), scene_.open_fails.end(), url.absolute) ==
                      scene_.open_fails.end();
  json::Object record;
  record.set("record", "openURL");
  record.set("url", url.absolute);
  record.set("ok", opened);
  log_.append(std::move(record));
  return opened;
}

std::optional<desktop::Url> SimulatedMac::url_for_application(std::string_view bundle_identifier) {
  // Launch Services compares bundle identifiers without regard to letter case.
  const auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  for (const auto& [path, id] : scene_.bundles) {
    if (id && std::ranges::equal(*id, bundle_identifier, {}, lower, lower)) {
      return file_url_with_path(path);
    }
  }
  return std::nullopt;
}

std::optional<std::string> SimulatedMac::bundle_identifier_at_path(std::string_view path) {
  for (const auto& [bundle_path, id] : scene_.bundles) {
    if (bundle_path == path) return id;
  }
  return std::nullopt;
}

// The scene's file system is its bundles: a folder exists when a bundle lies
// below it, and holds the first component of each such bundle's rest of path.
std::optional<std::vector<std::string>> SimulatedMac::contents_of_directory(std::string_view path) {
  std::optional<std::vector<std::string>> entries;
  for (const auto& [bundle_path, id] : scene_.bundles) {
    std::string_view rest = bundle_path;
    if (!rest.starts_with(path) || !rest.substr(path.size()).starts_with('/')) continue;
    rest.remove_prefix(path.size() + 1);
    const std::string entry(rest.substr(0, rest.find('/')));
    if (!entries) entries.emplace();
    if (!entry.empty() && std::ranges::find(*entries, entry) == entries->end())
      entries->push_back(entry);
  }
  return entries;
}

std::optional<std::vector<std::string>> SimulatedMac::pasteboard_types() {
  std::vector<std::string> types;
  if (scene_.pasteboard.text) types.emplace_back(kPasteboardTextType);
  types.insert(types.end(), scene_.pasteboard.types.begin(), scene_.pasteboard.types.end());
  return types;
}

std::optional<std::string> SimulatedMac::pasteboard_string() {
  return scene_.pasteboard.text;
}

void SimulatedMac::clear_pasteboard() {
  scene_.pasteboard = {};
  json::Object record;
  record.set("record", "pasteboard");
  record.set("text", nullptr);
  log_.append(std::move(record));
}

bool SimulatedMac::set_pasteboard_string(std::string_view text) {
  scene_.pasteboard.text = std::string(text);
  json::Object record;
  record.set("record", "pasteboard");
  record.set("text", text);
  log_.append(std::move(record));
  return true;
}

}  // namespace ombrix::sim
