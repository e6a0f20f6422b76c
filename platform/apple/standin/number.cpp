// Numbers of every CFNumberType, the two booleans and the null singleton.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "cf_types.h"

namespace ombrix::apple::standin {
namespace {

void finalize_number(const OmbrixCFObject* object) {
  delete reinterpret_cast<const __CFNumber*>(object);
}

bool is_float_type(CFNumberType type) {
  return type == kCFNumberFloat32Type || type == kCFNumberFloat64Type ||
         type == kCFNumberFloatType || type == kCFNumberDoubleType || type == kCFNumberCGFloatType;
}

template <typename T>
T load(const void* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

template <typename T>
void store(void* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

// The integer as type T: exact when it fits, otherwise truncated like the framework (false).
template <typename T>
bool store_integer(void* out, long long value) {
  store(out, static_cast<T>(value));
  return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

template <typename T>
bool store_real(void* out, double value) {
  if constexpr (std::is_floating_point_v<T>) {
    store(out, static_cast<T>(value));
    return static_cast<double>(static_cast<T>(value)) == value || std::isnan(value);
  } else {
    // Fractions are truncated; out-of-range values and NaN give 0.
    const bool in_range = value >= static_cast<double>(std::numeric_limits<T>::min()) &&
                          value < static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    store(out, in_range ? static_cast<T>(value) : T{0});
    return in_range && std::trunc(value) == value;
  }
}

}  // namespace
}  // namespace ombrix::apple::standin

using namespace ombrix::apple::standin;

namespace {
constinit __CFBoolean true_object{{kBooleanTypeId, nullptr, 0}, true};
constinit __CFBoolean false_object{{kBooleanTypeId, nullptr, 0}, false};
constinit __CFNull null_object{{kNullTypeId, nullptr, 0}};
}  // namespace

extern "C" {

const CFBooleanRef kCFBooleanTrue = &true_object;
const CFBooleanRef kCFBooleanFalse = &false_object;
const CFNullRef kCFNull = &null_object;

CFTypeID CFBooleanGetTypeID(void) {
  return kBooleanTypeId;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  return boolean->value;
}

CFTypeID CFNullGetTypeID(void) {
  return kNullTypeId;
}

CFTypeID CFNumberGetTypeID(void) {
  return kNumberTypeId;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
  if (valuePtr == nullptr) return nullptr;
  long long integer = 0;
  double real = 0;
  switch (theType) {
    case kCFNumberSInt8Type:
      integer = load<std::int8_t>(valuePtr);
      break;
    case kCFNumberSInt16Type:
      integer = load<std::int16_t>(valuePtr);
      break;
    case kCFNumberSInt32Type:
      integer = load<std::int32_t>(valuePtr);
      break;
    case kCFNumberSInt64Type:
      integer = load<std::int64_t>(valuePtr);
      break;
    case kCFNumberCharType:
      integer = load<char>(valuePtr);
      break;
    case kCFNumberShortType:
      integer = load<short>(valuePtr);
      break;
    case kCFNumberIntType:
      integer = load<int>(valuePtr);
      break;
    case kCFNumberLongType:
      integer = load<long>(valuePtr);
      break;
    case kCFNumberLongLongType:
      integer = load<long long>(valuePtr);
      break;
    case kCFNumberCFIndexType:
      integer = load<CFIndex>(valuePtr);
      break;
    case kCFNumberNSIntegerType:
      integer = load<long>(valuePtr);
      break;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
      real = static_cast<double>(load<float>(valuePtr));
      break;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
      real = load<double>(valuePtr);
      break;
    default:
      return nullptr;
  }
  return new __CFNumber{new_object_header(kNumberTypeId, finalize_number), theType,
                        is_float_type(theType), integer, real};
}

CFNumberType CFNumberGetType(CFNumberRef number) {
  return number->type;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
  return number->is_float;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
  if (number->is_float) {
    const double v = number->real;
    switch (theType) {
      case kCFNumberSInt8Type:
        return store_real<std::int8_t>(valuePtr, v);
      case kCFNumberSInt16Type:
        return store_real<std::int16_t>(valuePtr, v);
      case kCFNumberSInt32Type:
        return store_real<std::int32_t>(valuePtr, v);
      case kCFNumberSInt64Type:
        return store_real<std::int64_t>(valuePtr, v);
      case kCFNumberCharType:
        return store_real<char>(valuePtr, v);
      case kCFNumberShortType:
        return store_real<short>(valuePtr, v);
      case kCFNumberIntType:
        return store_real<int>(valuePtr, v);
      case kCFNumberLongType:
      case kCFNumberNSIntegerType:
        return store_real<long>(valuePtr, v);
      case kCFNumberLongLongType:
        return store_real<long long>(valuePtr, v);
      case kCFNumberCFIndexType:
        return store_real<CFIndex>(valuePtr, v);
      case kCFNumberFloat32Type:
      case kCFNumberFloatType:
        return store_real<float>(valuePtr, v);
      case kCFNumberFloat64Type:
      case kCFNumberDoubleType:
      case kCFNumberCGFloatType:
        return store_real<double>(valuePtr, v);
    }
    return false;
  }
  const long long v = number->integer;
  switch (theType) {
    case kCFNumberSInt8Type:
      return store_integer<std::int8_t>(valuePtr, v);
    case kCFNumberSInt16Type:
      return store_integer<std::int16_t>(valuePtr, v);
    case kCFNumberSInt32Type:
      return store_integer<std::int32_t>(valuePtr, v);
    case kCFNumberSInt64Type:
      return store_integer<std::int64_t>(valuePtr, v);
    case kCFNumberCharType:
      return store_integer<char>(valuePtr, v);
    case kCFNumberShortType:
      return store_integer<short>(valuePtr, v);
    case kCFNumberIntType:
      return store_integer<int>(valuePtr, v);
    case kCFNumberLongType:
    case kCFNumberNSIntegerType:
      return store_integer<long>(valuePtr, v);
    case kCFNumberLongLongType:
      return store_integer<long long>(valuePtr, v);
    case kCFNumberCFIndexType:
      return store_integer<CFIndex>(valuePtr, v);
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
      return store_real<float>(valuePtr, static_cast<double>(v));
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType: {
      const auto real = static_cast<double>(v);
      store(valuePtr, real);
      return static_cast<long double>(real) == static_cast<long double>(v);
    }
  }
  return false;
}
}

namespace ombrix::apple::standin {

bool equal_numbers(CFNumberRef a, CFNumberRef b) {
  if (a->is_float != b->is_float) {
    const double x = a->is_float ? a->real : static_cast<double>(a->integer);
    const double y = b->is_float ? b->real : static_cast<double>(b->integer);
    return x == y;
  }
  return a->is_float ? a->real == b->real : a->integer == b->integer;
}

}  // namespace ombrix::apple::standin
