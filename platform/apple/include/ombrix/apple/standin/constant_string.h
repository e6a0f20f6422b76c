// Off Apple only: CFSTR's constant strings, built at compile time (one object
// per distinct text, never released) so that using one allocates nothing.
#pragma once

#include <cstddef>

#include "ombrix/apple/standin/cf_object.h"

namespace ombrix::apple::standin {

// A string literal as a template argument; CFSTR texts are ASCII, as on Apple.
template <std::size_t N>
struct Literal {
  UniChar units[N];
  consteval Literal(const char (&text)[N]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < N; ++i) {
      if (static_cast<unsigned char>(text[i]) >= 0x80) throw "CFSTR text must be ASCII";
      units[i] = static_cast<UniChar>(text[i]);
    }
  }
};

template <Literal L>
inline constexpr __CFString kConstantString{
    {kStringTypeId, nullptr, 0},
    L.units,
    static_cast<CFIndex>(sizeof(L.units) / sizeof(UniChar) - 1)};

}  // namespace ombrix::apple::standin
