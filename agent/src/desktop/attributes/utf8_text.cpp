#include "desktop/attributes/utf8_text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <optional>

namespace ombrix::desktop {
namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kReplacement = "\uFFFD";

// A decoded character: its code point (negative when ill-formed) and where the next starts.
struct Decoded {
  UChar32 c;
  std::size_t next;
};

Decoded decode_at(std::string_view text, std::size_t at) {
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  const std::int64_t length = static_cast<std::int64_t>(text.size());
  auto i = static_cast<std::int64_t>(at);
  UChar32 c = 0;
  U8_NEXT(data, i, length, c);
  return {c, static_cast<std::size_t>(i)};
}

// Start of the character that ends at `end`; an ill-formed tail counts as one byte.
std::size_t start_of_previous(std::string_view text, std::size_t begin, std::size_t end) {
  std::size_t start = end - 1;
  while (start > begin && end - start < 4 && U8_IS_TRAIL(text[start])) --start;
  return decode_at(text, start).next == end ? start : end - 1;
}

bool is_white_space(UChar32 c) {
  // Most texts start and end in ASCII, whose White_Space characters are these six.
  if (c >= 0 && c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

// The surrogate that the three bytes at `at` encode, if they encode one in `low`..`low` + 0x3FF.
std::optional<std::uint32_t> encoded_surrogate(std::string_view bytes, std::size_t at,
                                               std::uint32_t low) {
  if (at + 3 > bytes.size()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[at + i]); };
  if (byte(0) != 0xED || (byte(2) & 0xC0) != 0x80) return std::nullopt;
  const std::uint32_t unit = 0xD000U | ((byte(1) & 0x3FU) << 6) | (byte(2) & 0x3FU);
  if ((byte(1) & 0xC0) != 0x80 || unit < low || unit > low + 0x3FF) return std::nullopt;
  return unit;
}

}  // namespace

std::string join_encoded_surrogate_pairs(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto high = encoded_surrogate(bytes, i, 0xD800);
    const auto low = high ? encoded_surrogate(bytes, i + 3, 0xDC00) : std::nullopt;
    if (!low) {
      out.push_back(bytes[i++]);
      continue;
    }
    const std::uint32_t c = 0x10000 + ((*high - 0xD800) << 10) + (*low - 0xDC00);
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    i += 6;
  }
  return out;
}

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string out;
  std::size_t copied = 0;  // bytes before this are in `out` already
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (U8_IS_SINGLE(bytes[i])) {
      ++i;
      continue;
    }
    const Decoded d = decode_at(bytes, i);
    if (d.c < 0) {
      out.append(bytes.substr(copied, i - copied)).append(kReplacement);
      copied = d.next;
    }
    i = d.next;
  }
  if (copied == 0) return std::string(bytes);
  out.append(bytes.substr(copied));
  return out;
}

std::optional<std::string> tidy_ui_text(std::string_view utf8) {
  std::size_t begin = 0;
  std::size_t end = utf8.size();
  while (begin < end) {
    const Decoded d = decode_at(utf8, begin);
    if (!is_white_space(d.c)) break;
    begin = d.next;
  }
  while (end > begin) {
    const std::size_t previous = start_of_previous(utf8, begin, end);
    if (!is_white_space(decode_at(utf8, previous).c)) break;
    end = previous;
  }
  if (begin == end) return std::nullopt;

  // A character takes at least one byte, so short texts need no counting.
  std::size_t cut = end - begin <= kMaxTextChars ? end : begin;
  std::size_t chars = 0;
  while (cut < end && chars < kMaxTextChars) {
    cut = decode_at(utf8.substr(0, end), cut).next;
    ++chars;
  }
  std::string text(utf8.substr(begin, cut - begin));
  if (cut < end) text.append(kEllipsis);
  return text;
}

std::string utf8_from_utf16(std::u16string_view units) {
  // At most three bytes per unit. Apple's ICU may spell UChar as uint16_t.
  static_assert(sizeof(UChar) == sizeof(char16_t));
  std::string text(units.size() * 3, '\0');
  std::int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(text.data(), static_cast<std::int32_t>(text.size()), &written,
                     reinterpret_cast<const UChar*>(units.data()),
                     static_cast<std::int32_t>(units.size()), 0xFFFD, nullptr, &status);
  text.resize(U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0);
  return text;
}

}  // namespace ombrix::desktop
