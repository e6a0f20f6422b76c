// UUIDs; constant ones are interned so that each value has one immortal object, as on Apple.

#include <array>
#include <cstring>
#include <mutex>

#include "cf_types.h"

namespace ombrix::apple::standin {
namespace {

void finalize_uuid(const OmbrixCFObject* object) {
  delete reinterpret_cast<const __CFUUID*>(object);
}

class ConstantUUIDs {
 public:
  CFUUIDRef get(const CFUUIDBytes& bytes) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < count_; ++i) {
      if (same_uuid_bytes(uuids_[i].bytes, bytes)) return &uuids_[i];
    }
    if (count_ == uuids_.size()) return nullptr;
    __CFUUID& slot = uuids_[count_++];
    slot.header.type_id = kUuidTypeId;
    slot.header.finalize = nullptr;
    slot.bytes = bytes;
    return &slot;
  }

 private:
  static constexpr std::size_t kCapacity = 64;
  std::mutex mutex_;
  std::size_t count_ = 0;
  std::array<__CFUUID, kCapacity> uuids_{};
};

ConstantUUIDs& constant_uuids() {
  static ConstantUUIDs uuids;
  return uuids;
}

}  // namespace

bool same_uuid_bytes(const CFUUIDBytes& a, const CFUUIDBytes& b) {
  return std::memcmp(&a, &b, sizeof(CFUUIDBytes)) == 0;
}

}  // namespace ombrix::apple::standin

using namespace ombrix::apple::standin;

extern "C" {

CFTypeID CFUUIDGetTypeID(void) {
  return kUuidTypeId;
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) {
  return new __CFUUID{new_object_header(kUuidTypeId, finalize_uuid), bytes};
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
