#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ombrix::json::detail {

inline bool is_string_special(unsigned char c, bool stop_at_non_ascii) {
  return c == '"' || c == '\\' || c < 0x20 || (stop_at_non_ascii && c >= 0x80);
}

#if defined(__SSE2__)

// Lanes holding '"', '\\', a C0 control or (when asked) a byte >= 0x80 get
// their high bit set.
inline __m128i special_lanes(__m128i x, bool stop_at_non_ascii) {
  const __m128i below_space = _mm_set1_epi8(0x1F);
  __m128i s =
      _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\\')));
  s = _mm_or_si128(s, _mm_cmpeq_epi8(_mm_max_epu8(x, below_space), below_space));
  return stop_at_non_ascii ? _mm_or_si128(s, x) : s;
}

#endif

// Returns the first byte in [p, end) that a JSON string cannot carry as is:
// '"', '\\', a C0 control, and, when `stop_at_non_ascii`, any byte >= 0x80.
// Long strings (Base64 screenshots, pasted text) are where reading and writing
// spend their time, so they are scanned a block at a time.
inline const char* find_string_special(const char* p, const char* end, bool stop_at_non_ascii) {
#if defined(__SSE2__)
  auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  while (end - p >= 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(special_lanes(load(p), stop_at_non_ascii),
                                                  special_lanes(load(p + 16), stop_at_non_ascii)),
                                     _mm_or_si128(special_lanes(load(p + 32), stop_at_non_ascii),
                                                  special_lanes(load(p + 48), stop_at_non_ascii)));
    if (_mm_movemask_epi8(any) != 0) break;
    p += 64;
  }
  while (end - p >= 16) {
    const int mask = _mm_movemask_epi8(special_lanes(load(p), stop_at_non_ascii));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#else
  // Eight bytes at a time with exact presence tests: a lane is flagged when its
  // byte matched (zero after the xor) or is below 0x20; lanes at or above 0x80
  // only when asked for.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const std::uint64_t high_mask = stop_at_non_ascii ? kHighs : 0;
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t quote = w ^ (kOnes * '"');
    const std::uint64_t backslash = w ^ (kOnes * '\\');
    const std::uint64_t special = (((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                                   ((w - kOnes * 0x20) & ~w)) &
                                  kHighs;
    if ((special | (w & high_mask)) != 0) break;
    p += 8;
  }
#endif
  for (; p != end; ++p) {
    if (is_string_special(static_cast<unsigned char>(*p), stop_at_non_ascii)) return p;
  }
  return end;
}

}  // namespace ombrix::json::detail
