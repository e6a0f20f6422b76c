// Reference counting, type identity and equality of every stand-in object.

#include <cstdio>
#include <cstdlib>

#include "cf_types.h"

namespace ombrix::apple::standin {
namespace {

std::atomic<long> live_objects{0};

// CoreFoundation stops the process when handed NULL where an object is required; doing the same
// makes such a call fail here as it would on a Mac instead of passing silently.
const OmbrixCFObject* header_of(CFTypeRef cf, const char* function) {
  if (cf == nullptr) {
    std::fprintf(stderr, "%s called with NULL\n", function);
    std::abort();
  }
  return static_cast<const OmbrixCFObject*>(cf);
}

}  // namespace

OmbrixCFObject new_object_header(CFTypeID type_id, void (*finalize)(const OmbrixCFObject*)) {
  live_objects.fetch_add(1, std::memory_order_relaxed);
  return OmbrixCFObject{type_id, finalize, 1};
}

void object_destroyed() {
  live_objects.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace ombrix::apple::standin

using namespace ombrix::apple::standin;

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = nullptr;

long ombrix_cf_live_objects(void) {
  return live_objects.load(std::memory_order_relaxed);
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
  return header_of(cf, "CFGetTypeID")->type_id;
}

CFTypeRef CFRetain(CFTypeRef cf) {
  const OmbrixCFObject* header = header_of(cf, "CFRetain");
  if (header->finalize != nullptr) header->retain_count.fetch_add(1, std::memory_order_relaxed);
  return cf;
}

void CFRelease(CFTypeRef cf) {
  const OmbrixCFObject* header = header_of(cf, "CFRelease");
  if (header->finalize == nullptr) return;
  if (header->retain_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    header->finalize(header);
    object_destroyed();
  }
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
  const OmbrixCFObject* a = header_of(cf1, "CFEqual");
  const OmbrixCFObject* b = header_of(cf2, "CFEqual");
  if (a == b) return true;
  if (a->type_id != b->type_id) return false;
  return equal_same_type(cf1, cf2);
}
}
