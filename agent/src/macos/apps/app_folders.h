#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::macos {

// The system folders that hold applications, in search order; the home
// folder's Applications is searched after them.
inline constexpr std::array<std::string_view, 5> SYSTEM_APPLICATION_FOLDERS = {
    "/Applications",
    "/Applications/Utilities",
    "/System/Applications",
    "/System/Applications/Utilities",
    "/System/Library/CoreServices/Applications",
};

// Removes every trailing ".app" (case-sensitive): "Notes.app.app" gives "Notes".
std::string_view trim_app_suffix(std::string_view name);

// `system_folders`, then HOME + "/Applications" when HOME is set now and is
// valid UTF-8.
std::vector<std::string> application_folders(std::span<const std::string_view> system_folders);

struct AppBundleEntry {
  std::string name;  // the entry's stem in its letter case as listed
  std::string path;  // folder + "/" + entry name
};

// The first direct entry "<stem>.app" of `folders` whose stem matches
// `requested` (after trim_app_suffix) case-insensitively. Chosen by its name
// alone; folders and entries that cannot be read are skipped.
std::optional<AppBundleEntry> find_app_bundle(std::string_view requested,
                                              std::span<const std::string> folders);

}  // namespace ombrix::macos
