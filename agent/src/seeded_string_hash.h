#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ombrix {

// String hash keyed with a random per-process seed, so that the host app cannot choose names
// that collide in every agent run. Transparent: looks up std::string_view without a copy.
struct SeededStringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const;
};

}  // namespace ombrix
