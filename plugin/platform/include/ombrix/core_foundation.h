// The CoreFoundation subset the plug-in and its hosts use. On Apple it is the real framework;
// elsewhere it is our stand-in (library ombrix_platform_standin): strings, UUIDs, equality and
// reference counting with the framework's names and calling conventions. Off Apple, objects made
// by CFSTR and CFUUIDGetConstantUUIDWithBytes live forever; CF...Create results are released with
// CFRelease. CFEqual and CFRelease stop the process when given NULL, as the framework's do.
#pragma once

#if defined(__APPLE__)
#include <CoreFoundation/CFPlugInCOM.h>
#include <CoreFoundation/CoreFoundation.h>
#else
#include <atomic>
#include <cstddef>
#include <cstdint>

using UInt8 = std::uint8_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;
using UInt64 = std::uint64_t;
using SInt16 = std::int16_t;
using SInt32 = std::int32_t;
using SInt64 = std::int64_t;
using Float32 = float;
using Float64 = double;
using Boolean = unsigned char;
using CFIndex = long;
using CFTypeID = unsigned long;
using CFStringEncoding = UInt32;

// Every stand-in object starts with this header; immortal objects ignore retain and release.
struct OmbrixCFObject {
  CFTypeID type_id;
  bool immortal;
  mutable std::atomic<SInt32> retain_count;
};

struct OmbrixCFAllocator;
struct OmbrixCFDictionary;
struct OmbrixCFString {
  OmbrixCFObject header;
  const char* bytes;  // UTF-8, not terminated
  CFIndex length;     // in bytes
};

typedef const void* CFTypeRef;
typedef CFTypeRef CFPropertyListRef;
typedef const OmbrixCFAllocator* CFAllocatorRef;
typedef const OmbrixCFString* CFStringRef;
typedef const OmbrixCFDictionary* CFDictionaryRef;
typedef const struct OmbrixCFUUID* CFUUIDRef;

struct CFUUIDBytes {
  UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
  UInt8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};

inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
inline constexpr CFAllocatorRef kCFAllocatorSystemDefault = nullptr;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
inline constexpr CFTypeID kOmbrixCFStringTypeID = 7;
inline constexpr CFTypeID kOmbrixCFUUIDTypeID = 28;

extern "C" {
CFTypeID CFGetTypeID(CFTypeRef object);
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);

CFTypeID CFStringGetTypeID(void);
// Only kCFStringEncodingUTF8 is supported; any other encoding gives null.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text,
                                      CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef string);
// Copies the text and a terminating NUL; false when the buffer is too small.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex buffer_size,
                           CFStringEncoding encoding);

CFTypeID CFUUIDGetTypeID(void);
CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef allocator, CFUUIDBytes bytes);
CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef allocator, UInt8 byte0, UInt8 byte1,
                                         UInt8 byte2, UInt8 byte3, UInt8 byte4, UInt8 byte5,
                                         UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9,
                                         UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13,
                                         UInt8 byte14, UInt8 byte15);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
}

namespace ombrix::cf {

// A string literal as a template argument, so that each distinct CFSTR text names one constant
// object, built at compile time.
template <std::size_t N>
struct Literal {
  char chars[N];
  constexpr Literal(const char (&text)[N]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
};

template <Literal L>
inline constexpr OmbrixCFString kConstantString{
    {kOmbrixCFStringTypeID, true, 0}, L.chars, static_cast<CFIndex>(sizeof(L.chars) - 1)};

}  // namespace ombrix::cf

#define CFSTR(text) (&::ombrix::cf::kConstantString<::ombrix::cf::Literal{text}>)

// COM conventions of the plug-in model.
typedef SInt32 HRESULT;
typedef UInt32 ULONG;
typedef void* LPVOID;
typedef CFUUIDBytes REFIID;

#define E_NOINTERFACE (static_cast<HRESULT>(0x80000004))
#define IUnknownUUID                                                                            \
  CFUUIDGetConstantUUIDWithBytes(kCFAllocatorSystemDefault, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, \
                                 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)
#define IUNKNOWN_C_GUTS                                           \
  void* _reserved;                                                \
  HRESULT (*QueryInterface)(void* self, REFIID iid, LPVOID* out); \
  ULONG (*AddRef)(void* self);                                    \
  ULONG (*Release)(void* self)

#endif
