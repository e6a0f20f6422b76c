#include "cf_string.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

struct __CFString {
  mutable std::atomic<long> references{1};
  std::string bytes;
};

namespace ombrix::audio_sim {
namespace {

std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = sequence_length(lead);
    if (length == 0 || text.size() - i < length) return false;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

CFStringRef make_cf_string(std::string_view bytes) {
  auto* string = new __CFString;
  string->bytes.assign(bytes);
  return string;
}

std::string_view cf_string_bytes(CFStringRef string) {
  return string->bytes;
}

}  // namespace ombrix::audio_sim

extern "C" {

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
  if (text == nullptr || encoding != kCFStringEncodingUTF8) return nullptr;
  const std::string_view bytes(text);
  if (!ombrix::audio_sim::is_utf8(bytes)) return nullptr;
  return ombrix::audio_sim::make_cf_string(bytes);
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex buffer_size,
                           CFStringEncoding encoding) {
  if (string == nullptr || buffer == nullptr || encoding != kCFStringEncodingUTF8) return false;
  const std::string_view bytes = string->bytes;
  if (buffer_size < 0 || bytes.size() >= static_cast<std::size_t>(buffer_size)) return false;
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  return true;
}

void CFRelease(CFTypeRef object) {
  const auto* string = static_cast<const __CFString*>(object);
  if (string->references.fetch_sub(1) == 1) delete string;
}
}
