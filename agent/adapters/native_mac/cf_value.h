#pragma once

// Platform values between CoreFoundation and the ports. From CoreFoundation:
// strings, booleans, numbers of every CFNumberType (integer types as integers,
// floating types as doubles), arrays, string-keyed dictionaries, AXValue
// points and sizes, accessibility elements, CFNull as "null"; AXValue
// rectangles, ranges and errors and every other type as an opaque value named
// after its kind. To CoreFoundation: the reverse. How elements and numbers are
// made is the caller's choice: the adapters hand elements out as handles on
// the AXUIElementRef itself, the stand-in wraps its own handles.

#include <string>

#include "adapters/native_mac/cf_ref.h"
#include "ombrix/apple/accessibility.h"
#include "ports/platform_value.h"

namespace ombrix::mac {

struct CfConversion {
  // An owned handle for a borrowed element reference.
  desktop::ElementHandle (*element_from_cf)(AXUIElementRef element);
  // A new reference (+1) for an element handle; null when it has none.
  AXUIElementRef (*element_to_cf)(const desktop::ElementHandle& element);
  // The CFNumberType a number is created with (its value must fit exactly).
  CFNumberType (*number_type)(const desktop::Number& number);
};

// The adapters' conversion: elements are handles on the AXUIElementRef
// (CFRetain/CFRelease), numbers are SInt64 or Float64.
const CfConversion& adapter_conversion();

desktop::PlatformValue value_from_cf(CFTypeRef value, const CfConversion& conversion);
// Null only when the platform cannot allocate.
CfRef<CFTypeRef> cf_from_value(const desktop::PlatformValue& value, const CfConversion& conversion);

// The kind name of an opaque value ("AXValue CGRect", "CFData", ...).
std::string opaque_kind(CFTypeRef value);

}  // namespace ombrix::mac
