#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::desktop {

// Characters (Unicode scalar values) of a label or value kept before the ellipsis.
inline constexpr std::size_t kMaxTextChars = 200;

// Replaces every ill-formed UTF-8 sequence by U+FFFD, one per maximal ill-formed subpart.
std::string replace_invalid_utf8(std::string_view bytes);

// Text that encodes a character beyond U+FFFF as its two UTF-16 surrogates, each as three
// bytes (CESU-8, as Tk and Java write it), made UTF-8: each such pair becomes the character.
// Lone surrogates and everything else are left as they are, for replace_invalid_utf8.
std::string join_encoded_surrogate_pairs(std::string_view bytes);

// UTF-16 as UTF-8, each unpaired surrogate becoming U+FFFD.
std::string utf8_from_utf16(std::u16string_view units);

// A platform text as the element list shows it: trimmed of Unicode White_Space at both
// ends, absent when nothing is left, and cut to kMaxTextChars characters plus "…" when
// longer. Meant for the output of replace_invalid_utf8; stray ill-formed bytes are
// kept and each counts as one character.
std::optional<std::string> tidy_ui_text(std::string_view utf8);

}  // namespace ombrix::desktop
