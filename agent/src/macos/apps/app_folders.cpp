#include "macos/apps/app_folders.h"

#include <dirent.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "macos/apps/full_lowercase.h"

namespace ombrix::macos {
namespace {

constexpr std::string_view kAppSuffix = ".app";

// Copies `bytes`, replacing each ill-formed sequence with U+FFFD. Sets
// `had_invalid` when anything was replaced.
std::string utf8_with_replacement(std::string_view bytes, bool* had_invalid = nullptr) {
  std::string out;
  out.reserve(bytes.size());
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int64_t>(bytes.size());
  std::int64_t i = 0;
  while (i < length) {
    const std::int64_t start = i;
    UChar32 c = 0;
    U8_NEXT(data, i, length, c);
    if (c < 0) {
      out.append("\xEF\xBF\xBD");
      if (had_invalid != nullptr) *had_invalid = true;
    } else {
      out.append(
          bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return out;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::string_view trim_app_suffix(std::string_view name) {
  while (name.ends_with(kAppSuffix)) name.remove_suffix(kAppSuffix.size());
  return name;
}

std::vector<std::string> application_folders(std::span<const std::string_view> system_folders) {
  std::vector<std::string> folders(system_folders.begin(), system_folders.end());
  if (const char* home = std::getenv("HOME")) {
    bool invalid = false;
    utf8_with_replacement(home, &invalid);
    if (!invalid) folders.push_back(std::string(home) + "/Applications");
  }
  return folders;
}

std::optional<AppBundleEntry> find_app_bundle(std::string_view requested,
                                              std::span<const std::string> folders) {
  const std::string wanted = full_lowercase(trim_app_suffix(requested));
  for (const std::string& folder : folders) {
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) continue;
    while (const dirent* entry = readdir(dir.get())) {
      const std::string name = utf8_with_replacement(entry->d_name);
      if (name.size() < kAppSuffix.size() || !name.ends_with(kAppSuffix)) continue;
      const std::string_view stem =
          std::string_view(name).substr(0, name.size() - kAppSuffix.size());
      if (full_lowercase(stem) != wanted) continue;
      return AppBundleEntry{std::string(stem), folder + "/" + entry->d_name};
    }
  }
  return std::nullopt;
}

}  // namespace ombrix::macos
