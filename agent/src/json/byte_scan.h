#pragma once

#include <cstdint>
#include <cstring>

namespace ombrix::json::detail {

// Returns the first byte in [p, end) that a JSON string cannot carry as is:
// '"', '\\', a C0 control, and, when `stop_at_non_ascii`, any byte >= 0x80.
// Eight bytes at a time, since long strings (Base64 images, pasted text) are
// where reading and writing spend their time.
inline const char* find_string_special(const char* p, const char* end, bool stop_at_non_ascii) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const std::uint64_t high_mask = stop_at_non_ascii ? kHighs : 0;
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t quote = w ^ (kOnes * '"');
    const std::uint64_t backslash = w ^ (kOnes * '\\');
    // Exact presence tests: a lane is flagged when its byte matched (zero after
    // the xor) or is below 0x20; lanes at or above 0x80 only when asked for.
    const std::uint64_t special = (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                                   ((w - kOnes * 0x20) & ~w)) &
                                  kHighs;
    if ((special | (w & high_mask)) != 0) break;
    p += 8;
  }
  for (; p != end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20 || (stop_at_non_ascii && c >= 0x80)) return p;
  }
  return end;
}

}  // namespace ombrix::json::detail
