// Strings: UTF-16 code units as on Apple, so that surrogate pairs, lone
// surrogates and embedded NULs survive; UTF-8 in and out as the framework
// converts it (ill-formed input or an unpaired surrogate fails the conversion).

#include <unicode/ustring.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "cf_types.h"

namespace ombrix::apple::standin {
namespace {

void finalize_string(const OmbrixCFObject* object) {
  const auto* string = reinterpret_cast<const __CFString*>(object);
  delete[] string->units;
  delete string;
}

CFStringRef new_string(const UniChar* units, std::size_t length) {
  auto* copy = new UniChar[length == 0 ? 1 : length];
  if (length != 0) std::memcpy(copy, units, length * sizeof(UniChar));
  return new __CFString{new_object_header(kStringTypeId, finalize_string), copy,
                        static_cast<CFIndex>(length)};
}

// Strict UTF-8 to UTF-16; false on any ill-formed sequence. UTF-16 never takes more
// units than UTF-8 takes bytes.
bool utf16_from_utf8(const UInt8* bytes, std::size_t size, std::u16string& out) {
  if (size > static_cast<std::size_t>(INT32_MAX)) return false;
  out.resize(size);
  std::int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<std::int32_t>(out.size()),
                &written, reinterpret_cast<const char*>(bytes), static_cast<std::int32_t>(size),
                &status);
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0);
  return U_SUCCESS(status);
}

// UTF-16 to UTF-8; false on an unpaired surrogate. At most three bytes per unit.
bool utf8_from_utf16(const UniChar* units, std::size_t length, std::string& out) {
  if (length > static_cast<std::size_t>(INT32_MAX / 3)) return false;
  out.resize(length * 3);
  std::int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<std::int32_t>(out.size()), &written,
              reinterpret_cast<const UChar*>(units), static_cast<std::int32_t>(length), &status);
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0);
  return U_SUCCESS(status);
}

CFStringRef string_from_utf8(const UInt8* bytes, std::size_t size, CFStringEncoding encoding) {
  if (encoding != kCFStringEncodingUTF8) return nullptr;
  std::u16string units;
  if (!utf16_from_utf8(bytes, size, units)) return nullptr;
  return new_string(reinterpret_cast<const UniChar*>(units.data()), units.size());
}

}  // namespace
}  // namespace ombrix::apple::standin

using namespace ombrix::apple::standin;

extern "C" {

CFTypeID CFStringGetTypeID(void) {
  return kStringTypeId;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
  if (cStr == nullptr) return nullptr;
  return string_from_utf8(reinterpret_cast<const UInt8*>(cStr), std::strlen(cStr), encoding);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean) {
  if (numBytes < 0 || (bytes == nullptr && numBytes != 0)) return nullptr;
  return string_from_utf8(bytes, static_cast<std::size_t>(numBytes), encoding);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
  if (numChars < 0 || (chars == nullptr && numChars != 0)) return nullptr;
  return new_string(chars, static_cast<std::size_t>(numChars));
}

CFIndex CFStringGetLength(CFStringRef theString) {
  return theString->length;
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer) {
  // Apple traps on a range outside the string; so does the stand-in.
  if (range.location < 0 || range.length < 0 || range.location + range.length > theString->length) {
    std::abort();
  }
  if (range.length != 0) {
    std::memcpy(buffer, theString->units + range.location,
                static_cast<std::size_t>(range.length) * sizeof(UniChar));
  }
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
  if (encoding != kCFStringEncodingUTF8 || buffer == nullptr) return false;
  std::string text;
  if (!utf8_from_utf16(theString->units, static_cast<std::size_t>(theString->length), text)) {
    return false;
  }
  if (bufferSize <= static_cast<CFIndex>(text.size())) return false;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  if (encoding != kCFStringEncodingUTF8) return -1;  // kCFNotFound
  return length * 3;
}
}

namespace ombrix::apple::standin {

bool equal_strings(CFStringRef a, CFStringRef b) {
  return a->length == b->length &&
         (a->length == 0 ||
          std::memcmp(a->units, b->units, static_cast<std::size_t>(a->length) * sizeof(UniChar)) ==
              0);
}

}  // namespace ombrix::apple::standin
