#include "adapters/native_mac/cf_value.h"

#include <vector>

#include "adapters/native_mac/cf_text.h"

namespace ombrix::mac {
namespace {

const desktop::RefCounting kCfCounting{retain_cf, release_cf};

desktop::ElementHandle adapter_element_from_cf(AXUIElementRef element) {
  return desktop::ElementHandle::retain(element, kCfCounting);
}

AXUIElementRef adapter_element_to_cf(const desktop::ElementHandle& element) {
  if (!element) return nullptr;
  CFRetain(element.get());
  return static_cast<AXUIElementRef>(element.get());
}

CFNumberType adapter_number_type(const desktop::Number& number) {
  return number.is_integer() ? kCFNumberSInt64Type : kCFNumberFloat64Type;
}

desktop::PlatformValue number_from_cf(CFNumberRef number) {
  if (CFNumberIsFloatType(number)) {
    double real = 0;
    CFNumberGetValue(number, kCFNumberFloat64Type, &real);
    return desktop::Number(real);
  }
  SInt64 integer = 0;
  CFNumberGetValue(number, kCFNumberSInt64Type, &integer);
  return desktop::Number(static_cast<std::int64_t>(integer));
}

desktop::PlatformValue ax_value_from_cf(AXValueRef value) {
  switch (AXValueGetType(value)) {
    case kAXValueTypeCGPoint: {
      CGPoint point{};
      if (AXValueGetValue(value, kAXValueTypeCGPoint, &point))
        return desktop::Point{point.x, point.y};
      break;
    }
    case kAXValueTypeCGSize: {
      CGSize size{};
      if (AXValueGetValue(value, kAXValueTypeCGSize, &size)) {
        return desktop::Size{size.width, size.height};
      }
      break;
    }
    default:
      break;
  }
  return desktop::OtherValue{opaque_kind(value)};
}

desktop::PlatformValue array_from_cf(CFArrayRef array, const CfConversion& conversion) {
  const CFIndex count = CFArrayGetCount(array);
  desktop::PlatformArray items;
  items.reserve(static_cast<std::size_t>(count));
  for (CFIndex i = 0; i < count; ++i) {
    items.push_back(value_from_cf(CFArrayGetValueAtIndex(array, i), conversion));
  }
  return items;
}

desktop::PlatformValue dictionary_from_cf(CFDictionaryRef dictionary,
                                          const CfConversion& conversion) {
  const auto count = static_cast<std::size_t>(CFDictionaryGetCount(dictionary));
  std::vector<const void*> keys(count);
  std::vector<const void*> values(count);
  CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
  desktop::PlatformDictionary fields;
  for (std::size_t i = 0; i < count; ++i) {
    // The ports' dictionaries are keyed by strings; other keys have no name to go by.
    if (CFGetTypeID(keys[i]) != CFStringGetTypeID()) continue;
    fields.set(utf8_from_cf_string(static_cast<CFStringRef>(keys[i])),
               value_from_cf(values[i], conversion));
  }
  return fields;
}

CfRef<CFTypeRef> adopt(CFTypeRef value) {
  return CfRef<CFTypeRef>::adopt(value);
}

CfRef<CFTypeRef> number_to_cf(const desktop::Number& number, const CfConversion& conversion) {
  const CFNumberType type = conversion.number_type(number);
  // Every type is filled from a value of its own width and kind.
  const std::int64_t integer = number.is_integer() ? *number.to_int64() : 0;
  const double real = number.to_double();
  const auto create = [type](auto value) {
    return adopt(CFNumberCreate(kCFAllocatorDefault, type, &value));
  };
  switch (type) {
    case kCFNumberSInt8Type:
      return create(static_cast<SInt8>(integer));
    case kCFNumberSInt16Type:
      return create(static_cast<SInt16>(integer));
    case kCFNumberSInt32Type:
      return create(static_cast<SInt32>(integer));
    case kCFNumberSInt64Type:
      return create(static_cast<SInt64>(integer));
    case kCFNumberCharType:
      return create(static_cast<char>(integer));
    case kCFNumberShortType:
      return create(static_cast<short>(integer));
    case kCFNumberIntType:
      return create(static_cast<int>(integer));
    case kCFNumberLongType:
    case kCFNumberNSIntegerType:
      return create(static_cast<long>(integer));
    case kCFNumberLongLongType:
      return create(static_cast<long long>(integer));
    case kCFNumberCFIndexType:
      return create(static_cast<CFIndex>(integer));
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
      return create(static_cast<float>(real));
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
      return create(real);
  }
  return create(real);
}

CfRef<CFTypeRef> array_to_cf(const desktop::PlatformArray& items, const CfConversion& conversion) {
  std::vector<CfRef<CFTypeRef>> owned;
  std::vector<const void*> values;
  owned.reserve(items.size());
  values.reserve(items.size());
  for (const desktop::PlatformValue& item : items) {
    owned.push_back(cf_from_value(item, conversion));
    if (!owned.back()) return {};
    values.push_back(owned.back().get());
  }
  return adopt(CFArrayCreate(kCFAllocatorDefault, values.data(),
                             static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks));
}

CfRef<CFTypeRef> dictionary_to_cf(const desktop::PlatformDictionary& fields,
                                  const CfConversion& conversion) {
  std::vector<CfRef<CFTypeRef>> owned;
  std::vector<const void*> keys;
  std::vector<const void*> values;
  owned.reserve(2 * fields.size());
  for (const auto& [name, value] : fields) {
    CfRef<CFStringRef> key = cf_string_from_utf8(name);
    if (!key) return {};
    keys.push_back(key.get());
    owned.push_back(adopt(key.release()));
    owned.push_back(cf_from_value(value, conversion));
    if (!owned.back()) return {};
    values.push_back(owned.back().get());
  }
  return adopt(CFDictionaryCreate(kCFAllocatorDefault, keys.data(), values.data(),
                                  static_cast<CFIndex>(keys.size()), &kCFTypeDictionaryKeyCallBacks,
                                  &kCFTypeDictionaryValueCallBacks));
}

}  // namespace

void retain_cf(const void* ref) noexcept {
  CFRetain(ref);
}

void release_cf(const void* ref) noexcept {
  CFRelease(ref);
}

const CfConversion& adapter_conversion() {
  static const CfConversion conversion{adapter_element_from_cf, adapter_element_to_cf,
                                       adapter_number_type};
  return conversion;
}

desktop::PlatformValue value_from_cf(CFTypeRef value, const CfConversion& conversion) {
  const CFTypeID type = CFGetTypeID(value);
  if (type == CFStringGetTypeID()) return utf8_from_cf_string(static_cast<CFStringRef>(value));
  if (type == CFBooleanGetTypeID()) {
    return static_cast<bool>(CFBooleanGetValue(static_cast<CFBooleanRef>(value)));
  }
  if (type == CFNumberGetTypeID()) return number_from_cf(static_cast<CFNumberRef>(value));
  if (type == CFArrayGetTypeID()) return array_from_cf(static_cast<CFArrayRef>(value), conversion);
  if (type == CFDictionaryGetTypeID()) {
    return dictionary_from_cf(static_cast<CFDictionaryRef>(value), conversion);
  }
  if (type == AXValueGetTypeID()) return ax_value_from_cf(static_cast<AXValueRef>(value));
  if (type == AXUIElementGetTypeID()) {
    return conversion.element_from_cf(static_cast<AXUIElementRef>(value));
  }
  return desktop::OtherValue{opaque_kind(value)};
}

CfRef<CFTypeRef> cf_from_value(const desktop::PlatformValue& value,
                               const CfConversion& conversion) {
  if (const std::string* text = value.string()) {
    return adopt(cf_string_from_utf8(*text).release());
  }
  if (const bool* flag = value.boolean()) {
    return CfRef<CFTypeRef>::retain(*flag ? kCFBooleanTrue : kCFBooleanFalse);
  }
  if (const desktop::Number* number = value.number()) return number_to_cf(*number, conversion);
  if (const desktop::PlatformArray* items = value.array()) return array_to_cf(*items, conversion);
  if (const desktop::PlatformDictionary* fields = value.dictionary()) {
    return dictionary_to_cf(*fields, conversion);
  }
  if (const std::optional<desktop::Point> point = value.point()) {
    const CGPoint cg{point->x, point->y};
    return adopt(AXValueCreate(kAXValueTypeCGPoint, &cg));
  }
  if (const std::optional<desktop::Size> size = value.size()) {
    const CGSize cg{size->width, size->height};
    return adopt(AXValueCreate(kAXValueTypeCGSize, &cg));
  }
  if (const desktop::ElementHandle* element = value.element()) {
    return adopt(conversion.element_to_cf(*element));
  }
  // An opaque value has no content the agent reads; CFNull stands for it.
  return CfRef<CFTypeRef>::retain(kCFNull);
}

std::string opaque_kind(CFTypeRef value) {
  const CFTypeID type = CFGetTypeID(value);
  if (type == CFNullGetTypeID()) return "null";
  if (type == CFDataGetTypeID()) return "CFData";
  if (type == AXValueGetTypeID()) {
    switch (AXValueGetType(static_cast<AXValueRef>(value))) {
      case kAXValueTypeCGPoint:
        return "AXValue CGPoint";
      case kAXValueTypeCGSize:
        return "AXValue CGSize";
      case kAXValueTypeCGRect:
        return "AXValue CGRect";
      case kAXValueTypeCFRange:
        return "AXValue CFRange";
      case kAXValueTypeAXError:
        return "AXValue AXError";
      default:
        return "AXValue";
    }
  }
  return "CFType " + std::to_string(type);
}

}  // namespace ombrix::mac
