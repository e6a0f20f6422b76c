#pragma once

// The few CoreFoundation string calls the tool makes, for builds without the
// framework. Names, types and behaviour follow the public API.

#include <cstdint>

extern "C" {

using Boolean = unsigned char;
using CFIndex = long;
using CFStringEncoding = std::uint32_t;
using CFTypeRef = const void*;
using CFAllocatorRef = const struct __CFAllocator*;
using CFStringRef = const struct __CFString*;
using CFDictionaryRef = const struct __CFDictionary*;

inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

// Null when `text` is not valid in `encoding` (only UTF-8 is supported).
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text,
                                      CFStringEncoding encoding);
// False, leaving `buffer` untouched, when the text and its terminator do not fit.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex buffer_size,
                           CFStringEncoding encoding);
void CFRelease(CFTypeRef object);
}
