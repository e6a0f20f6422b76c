// The stand-in's CoreFoundation objects, shared by the files that implement them.
#pragma once

#include <atomic>
#include <vector>

#include "ombrix/apple/core_foundation.h"
#include "ombrix/apple/standin/cf_object.h"

struct __CFBoolean {
  OmbrixCFObject header;
  bool value;
};

struct __CFNull {
  OmbrixCFObject header;
};

struct __CFNumber {
  OmbrixCFObject header;
  CFNumberType type;
  bool is_float;
  long long integer;  // the value when !is_float
  double real;        // the value when is_float
};

struct __CFArray {
  OmbrixCFObject header;
  CFArrayCallBacks callbacks;
  std::vector<const void*> values;
};

struct __CFDictionary {
  OmbrixCFObject header;
  CFDictionaryKeyCallBacks key_callbacks;
  CFDictionaryValueCallBacks value_callbacks;
  std::vector<const void*> keys;  // in insertion order
  std::vector<const void*> values;
};

struct __CFData {
  OmbrixCFObject header;
  std::vector<UInt8> bytes;
};

struct __CFUUID {
  OmbrixCFObject header;
  CFUUIDBytes bytes;
};

namespace ombrix::apple::standin {

// Equality of two objects of the same type.
bool equal_same_type(CFTypeRef a, CFTypeRef b);
bool equal_strings(CFStringRef a, CFStringRef b);
bool equal_numbers(CFNumberRef a, CFNumberRef b);
bool same_uuid_bytes(const CFUUIDBytes& a, const CFUUIDBytes& b);

}  // namespace ombrix::apple::standin
