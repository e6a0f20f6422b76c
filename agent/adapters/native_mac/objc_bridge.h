#pragma once

// What the Objective-C adapters share: object handles retained and released by
// message, and strings crossing between NSString and UTF-8. Objective-C++ only;
// included by the .mm adapters, never by a C++ header.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/apple/app_kit.h"
#include "ports/handle.h"

namespace ombrix::mac {

// retain and release sent to the object behind a handle.
extern const desktop::RefCounting kObjcCounting;

// The object behind a handle issued with kObjcCounting, borrowed.
template <typename Object, typename Tag>
Object* object_of(const desktop::Handle<Tag>& handle) {
  return static_cast<Object*>(const_cast<void*>(handle.get()));
}

// The objects of `array` as `Object`, in order, each through `convert`;
// empty for nil. `array` is read with count and objectAtIndex:.
template <typename Object, typename Convert>
auto convert_objects(NSArray* array, Convert convert) {
  const NSUInteger count = [array count];
  std::vector<decltype(convert(static_cast<Object*>(nullptr)))> converted;
  converted.reserve(count);
  for (NSUInteger i = 0; i < count; ++i) {
    converted.push_back(convert(static_cast<Object*>([array objectAtIndex:i])));
  }
  return converted;
}

// A new NSString (one reference) from UTF-8; nil when the bytes are not UTF-8.
NSString* new_string(std::string_view utf8);
// UTF8String with the byte length lengthOfBytesUsingEncoding: gives, so an
// embedded NUL survives; nothing for nil.
std::optional<std::string> utf8_of(NSString* string);

}  // namespace ombrix::mac
