#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ombrix {

// String hash keyed with a random per-process seed, so that the host app cannot choose names
// that collide in every agent run, and blind to ASCII letter case, to go with
// AsciiCaselessEqual. Transparent: looks up std::string_view without a copy.
struct SeededStringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const;
};

// Equality of two byte strings but for ASCII letter case; other bytes compare exactly.
struct AsciiCaselessEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace ombrix
