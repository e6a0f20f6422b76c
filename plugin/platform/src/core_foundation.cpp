#include "ombrix/core_foundation.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

struct OmbrixCFUUID {
  OmbrixCFObject header;
  CFUUIDBytes bytes;
};

namespace {

const OmbrixCFObject* header_of(CFTypeRef object) {
  return static_cast<const OmbrixCFObject*>(object);
}

bool same_bytes(const CFUUIDBytes& a, const CFUUIDBytes& b) {
  return std::memcmp(&a, &b, sizeof(CFUUIDBytes)) == 0;
}

// CoreFoundation stops the process when handed NULL where an object is required; doing the same
// makes such a call fail here as it would on a Mac instead of passing silently.
void require_object(CFTypeRef object, const char* function) {
  if (object != nullptr) return;
  std::fprintf(stderr, "%s called with NULL\n", function);
  std::abort();
}

void destroy(CFTypeRef object) {
  if (header_of(object)->type_id == kOmbrixCFStringTypeID) {
    const auto* string = static_cast<const OmbrixCFString*>(object);
    delete[] string->bytes;
    delete string;
  } else {
    delete static_cast<const OmbrixCFUUID*>(object);
  }
}

// Constant UUIDs are interned so that each value has one immortal object, as on Apple.
class ConstantUUIDs {
 public:
  CFUUIDRef get(const CFUUIDBytes& bytes) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < count_; ++i) {
      if (same_bytes(uuids_[i].bytes, bytes)) return &uuids_[i];
    }
    if (count_ == uuids_.size()) return nullptr;
    OmbrixCFUUID& slot = uuids_[count_++];
    slot.header.type_id = kOmbrixCFUUIDTypeID;
    slot.header.immortal = true;
    slot.bytes = bytes;
    return &slot;
  }

 private:
  static constexpr std::size_t kCapacity = 64;
  std::mutex mutex_;
  std::size_t count_ = 0;
  std::array<OmbrixCFUUID, kCapacity> uuids_{};
};

ConstantUUIDs& constant_uuids() {
  static ConstantUUIDs uuids;
  return uuids;
}

}  // namespace

extern "C" {

CFTypeID CFGetTypeID(CFTypeRef object) {
  return header_of(object)->type_id;
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
  require_object(a, "CFEqual");
  require_object(b, "CFEqual");
  if (a == b) return true;
  const CFTypeID type = header_of(a)->type_id;
  if (type != header_of(b)->type_id) return false;
  if (type == kOmbrixCFStringTypeID) {
    const auto* x = static_cast<CFStringRef>(a);
    const auto* y = static_cast<CFStringRef>(b);
    return x->length == y->length &&
           std::memcmp(x->bytes, y->bytes, static_cast<std::size_t>(x->length)) == 0;
  }
  if (type == kOmbrixCFUUIDTypeID) {
    return same_bytes(static_cast<CFUUIDRef>(a)->bytes, static_cast<CFUUIDRef>(b)->bytes);
  }
  return false;
}

CFTypeRef CFRetain(CFTypeRef object) {
  if (object != nullptr && !header_of(object)->immortal) {
    header_of(object)->retain_count.fetch_add(1, std::memory_order_relaxed);
  }
  return object;
}

void CFRelease(CFTypeRef object) {
  require_object(object, "CFRelease");
  if (header_of(object)->immortal) return;
  if (header_of(object)->retain_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    destroy(object);
  }
}

CFTypeID CFStringGetTypeID(void) {
  return kOmbrixCFStringTypeID;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
  if (text == nullptr || encoding != kCFStringEncodingUTF8) return nullptr;
  const std::size_t length = std::strlen(text);
  auto* bytes = new (std::nothrow) char[length == 0 ? 1 : length];
  if (bytes == nullptr) return nullptr;
  std::memcpy(bytes, text, length);
  auto* string = new (std::nothrow)
      OmbrixCFString{{kOmbrixCFStringTypeID, false, 1}, bytes, static_cast<CFIndex>(length)};
  if (string == nullptr) delete[] bytes;
  return string;
}

CFIndex CFStringGetLength(CFStringRef string) {
  return string->length;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex buffer_size,
                           CFStringEncoding encoding) {
  if (encoding != kCFStringEncodingUTF8 || buffer == nullptr || buffer_size <= string->length) {
    return false;
  }
  std::memcpy(buffer, string->bytes, static_cast<std::size_t>(string->length));
  buffer[string->length] = '\0';
  return true;
}

CFTypeID CFUUIDGetTypeID(void) {
  return kOmbrixCFUUIDTypeID;
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) {
  return new (std::nothrow) OmbrixCFUUID{{kOmbrixCFUUIDTypeID, false, 1}, bytes};
}

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2,
                                         UInt8 byte3, UInt8 byte4, UInt8 byte5, UInt8 byte6,
                                         UInt8 byte7, UInt8 byte8, UInt8 byte9, UInt8 byte10,
                                         UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14,
                                         UInt8 byte15) {
  return constant_uuids().get(CFUUIDBytes{byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7,
                                          byte8, byte9, byte10, byte11, byte12, byte13, byte14,
                                          byte15});
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
  return uuid->bytes;
}
}
