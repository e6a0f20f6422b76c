#include "cf_text.h"

namespace ombrix::audio_sim {

std::optional<std::string> utf8_text(CFStringRef string) {
  if (string == nullptr) return std::nullopt;
  const CFIndex capacity =
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
  std::string text(static_cast<std::size_t>(capacity), '\0');
  if (!CFStringGetCString(string, text.data(), capacity, kCFStringEncodingUTF8)) {
    return std::nullopt;
  }
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

}  // namespace ombrix::audio_sim
