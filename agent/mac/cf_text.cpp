#include "mac/cf_text.h"

#include <unicode/ustring.h>

#include <cstdint>
#include <vector>

#include "macos/cf/utf8_text.h"
#include "macos/input/typing_text.h"

namespace ombrix::mac {

std::string utf8_from_cf_string(CFStringRef string) {
  const CFIndex length = CFStringGetLength(string);
  std::vector<UniChar> units(static_cast<std::size_t>(length));
  CFStringGetCharacters(string, CFRange{0, length}, units.data());
  static_assert(sizeof(UChar) == sizeof(UniChar));
  std::string text(units.size() * 3, '\0');
  std::int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  // Each unpaired surrogate becomes U+FFFD; at most three bytes per unit.
  u_strToUTF8WithSub(text.data(), static_cast<std::int32_t>(text.size()), &written,
                     reinterpret_cast<const UChar*>(units.data()),
                     static_cast<std::int32_t>(units.size()), 0xFFFD, nullptr, &status);
  text.resize(U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0);
  return text;
}

CfRef<CFStringRef> cf_string_from_utf8(std::string_view text) {
  const std::u16string units = macos::to_utf16(macos::replace_invalid_utf8(text));
  static_assert(sizeof(char16_t) == sizeof(UniChar));
  return CfRef<CFStringRef>::adopt(CFStringCreateWithCharacters(
      kCFAllocatorDefault, reinterpret_cast<const UniChar*>(units.data()),
      static_cast<CFIndex>(units.size())));
}

}  // namespace ombrix::mac
