#include "cf_text.h"

namespace ombrix::audio_sim {

std::optional<std::string> utf8_text(CFStringRef string) {
  if (string == nullptr) return std::nullopt;
  // The stand-in counts UTF-8 bytes, so this is the whole text and its terminator.
  std::string text(static_cast<std::size_t>(CFStringGetLength(string)) + 1, '\0');
  if (!CFStringGetCString(string, text.data(), static_cast<CFIndex>(text.size()),
                          kCFStringEncodingUTF8)) {
    return std::nullopt;
  }
  text.pop_back();
  return text;
}

}  // namespace ombrix::audio_sim
