#include "macos/apps/full_lowercase.h"

#include <unicode/ucasemap.h>

#include <cstdint>
#include <memory>

namespace ombrix::macos {
namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// The root locale keeps Turkish or Lithuanian rules out of name matching.
UCaseMap* root_case_map() {
  static const std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, CaseMapCloser> opened(ucasemap_open("", 0, &status));
    if (U_FAILURE(status)) opened.reset();
    return opened;
  }();
  return map.get();
}

}  // namespace

std::string full_lowercase(std::string_view utf8) {
  UCaseMap* map = root_case_map();
  if (map == nullptr || utf8.size() > INT32_MAX / 2) return std::string(utf8);
  std::string out(utf8.size() + utf8.size() / 2, '\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                             static_cast<int32_t>(utf8.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) return std::string(utf8);
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
}

}  // namespace ombrix::macos
