// Off Apple only: the stand-in's object model, for the code that adds types to
// it (the stand-in over the simulated Mac). Every stand-in object begins with
// OmbrixCFObject; CFRetain and CFRelease count it, and the last release calls
// its finalizer. Objects without a finalizer (constants) live forever.
#pragma once

#include <atomic>

#include "ombrix/apple/core_foundation.h"

struct OmbrixCFObject {
  CFTypeID type_id;
  void (*finalize)(const OmbrixCFObject* object);
  mutable std::atomic<long> retain_count;
};

struct __CFString {
  OmbrixCFObject header;
  const UniChar* units;
  CFIndex length;  // in UTF-16 units
};

namespace ombrix::apple::standin {

// Type identifiers of the stand-in's types.
inline constexpr CFTypeID kStringTypeId = 7;
inline constexpr CFTypeID kNullTypeId = 16;
inline constexpr CFTypeID kArrayTypeId = 19;
inline constexpr CFTypeID kDataTypeId = 20;
inline constexpr CFTypeID kBooleanTypeId = 21;
inline constexpr CFTypeID kNumberTypeId = 22;
inline constexpr CFTypeID kDictionaryTypeId = 18;
inline constexpr CFTypeID kUuidTypeId = 28;
// Types the stand-in over the simulated Mac adds.
inline constexpr CFTypeID kAxElementTypeId = 100;
inline constexpr CFTypeID kAxValueTypeId = 101;
inline constexpr CFTypeID kEventTypeId = 102;
inline constexpr CFTypeID kEventSourceTypeId = 103;
inline constexpr CFTypeID kDisplayModeTypeId = 104;
inline constexpr CFTypeID kImageTypeId = 105;
inline constexpr CFTypeID kImageDestinationTypeId = 106;
inline constexpr CFTypeID kColorSpaceTypeId = 107;
inline constexpr CFTypeID kBitmapContextTypeId = 108;
inline constexpr CFTypeID kInputSourceTypeId = 109;
inline constexpr CFTypeID kAxObserverTypeId = 110;

// A header for a new object with one reference; counts the object as live.
OmbrixCFObject new_object_header(CFTypeID type_id, void (*finalize)(const OmbrixCFObject*));
// Called by finalizers once the object is gone.
void object_destroyed();

}  // namespace ombrix::apple::standin

extern "C" {
// Stand-in objects created and not yet finalized: zero when every reference
// handed out has been released.
long ombrix_cf_live_objects(void);
}

namespace ombrix::apple::standin {

// CFEqual for two objects of a type added outside the library; without one,
// objects of that type are equal only to themselves.
void register_equality(CFTypeID type_id, bool (*equal)(CFTypeRef a, CFTypeRef b));

// While `refuse` answers true, CFDataCreateMutable gives NULL, as when memory
// runs out; null restores normal behaviour.
void set_mutable_data_refusal(bool (*refuse)());

}  // namespace ombrix::apple::standin
