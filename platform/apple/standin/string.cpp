// Strings: UTF-16 code units as on Apple, so that surrogate pairs, lone
// surrogates and embedded NULs survive; UTF-8 in and out as the framework
// converts it (ill-formed input or an unpaired surrogate fails the conversion).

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

// Strict UTF-8 to UTF-16; false on any ill-formed sequence.
bool utf16_from_utf8(const UInt8* bytes, std::size_t size, std::u16string& out) {
  std::size_t i = 0;
  while (i < size) {
    const UInt8 lead = bytes[i];
    char32_t c = 0;
    std::size_t extra = 0;
    char32_t min = 0;
    if (lead < 0x80) {
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      c = lead & 0x1Fu;
      extra = 1;
      min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      c = lead & 0x0Fu;
      extra = 2;
      min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      c = lead & 0x07u;
      extra = 3;
      min = 0x10000;
    } else {
      return false;
    }
    if (size - i - 1 < extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const UInt8 next = bytes[i + k];
      if ((next & 0xC0u) != 0x80u) return false;
      c = (c << 6) | (next & 0x3Fu);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += extra + 1;
  }
  return true;
}

// UTF-16 to UTF-8; false on an unpaired surrogate.
bool utf8_from_utf16(const UniChar* units, std::size_t length, std::string& out) {
  for (std::size_t i = 0; i < length; ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return false;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return true;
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
