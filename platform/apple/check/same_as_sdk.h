// Comparisons of our declarations (namespace ombrix_declared) with the SDK's,
// for the check files.
#pragma once

#include <cstddef>
#include <type_traits>

namespace {

template <typename A, typename B>
constexpr bool same_value(A a, B b) {
  return static_cast<long long>(a) == static_cast<long long>(b);
}

}  // namespace

#define SAME_TYPE(name) static_assert(std::is_same_v<ombrix_declared::name, ::name>, #name)
#define SAME_ENUM(name)                                                            \
  static_assert(std::is_enum_v<ombrix_declared::name> && std::is_enum_v<::name> && \
                    std::is_same_v<std::underlying_type_t<ombrix_declared::name>,  \
                                   std::underlying_type_t<::name>>,                \
                #name)
#define SAME_VALUE(name) static_assert(same_value(ombrix_declared::name, ::name), #name)
#define SAME_LAYOUT(name)                                              \
  static_assert(sizeof(ombrix_declared::name) == sizeof(::name) &&     \
                    alignof(ombrix_declared::name) == alignof(::name), \
                #name)
#define SAME_FIELD(type, field)                                                      \
  static_assert(offsetof(ombrix_declared::type, field) == offsetof(::type, field) && \
                    sizeof(ombrix_declared::type::field) == sizeof(::type::field),   \
                #type "::" #field)
