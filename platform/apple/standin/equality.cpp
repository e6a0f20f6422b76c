// CFEqual for objects of one type: by value for the framework's value types,
// through a registered function for types added by other stand-ins, and by
// identity otherwise.

#include <array>
#include <atomic>

#include "cf_types.h"

namespace ombrix::apple::standin {

namespace {

constexpr std::size_t kMaxTypeId = 128;
std::array<std::atomic<bool (*)(CFTypeRef, CFTypeRef)>, kMaxTypeId> registered{};

}  // namespace

void register_equality(CFTypeID type_id, bool (*equal)(CFTypeRef, CFTypeRef)) {
  if (type_id < kMaxTypeId) registered[type_id].store(equal, std::memory_order_release);
}

bool equal_same_type(CFTypeRef a, CFTypeRef b) {
  const CFTypeID type = CFGetTypeID(a);
  switch (type) {
    case kStringTypeId:
      return equal_strings(static_cast<CFStringRef>(a), static_cast<CFStringRef>(b));
    case kNumberTypeId:
      return equal_numbers(static_cast<CFNumberRef>(a), static_cast<CFNumberRef>(b));
    case kUuidTypeId:
      return same_uuid_bytes(static_cast<CFUUIDRef>(a)->bytes, static_cast<CFUUIDRef>(b)->bytes);
    case kDataTypeId:
      return static_cast<CFDataRef>(a)->bytes == static_cast<CFDataRef>(b)->bytes;
    case kArrayTypeId: {
      const auto& x = static_cast<CFArrayRef>(a)->values;
      const auto& y = static_cast<CFArrayRef>(b)->values;
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!CFEqual(x[i], y[i])) return false;
      }
      return true;
    }
    default:
      break;
  }
  if (type < kMaxTypeId) {
    if (auto* equal = registered[type].load(std::memory_order_acquire)) return equal(a, b);
  }
  return false;
}

}  // namespace ombrix::apple::standin
