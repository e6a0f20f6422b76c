#include "seeded_string_hash.h"

#include <cstring>
#include <random>

namespace ombrix {
namespace {

std::uint64_t process_seed() {
  static const std::uint64_t seed = [] {
    std::random_device device;
    return (std::uint64_t{device()} << 32) | device();
  }();
  return seed;
}

std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Up to 8 bytes from `bytes`, letter case folded, as one word.
std::uint64_t folded_word(const char* bytes, std::size_t count) {
  char folded[8] = {};
  for (std::size_t i = 0; i < count; ++i) folded[i] = ascii_lower(bytes[i]);
  std::uint64_t word;
  std::memcpy(&word, folded, 8);
  return word;
}

}  // namespace

std::size_t SeededStringHash::operator()(std::string_view text) const {
  std::uint64_t h = process_seed() ^ text.size();
  std::size_t offset = 0;
  for (; offset + 8 <= text.size(); offset += 8) h = mix(h ^ folded_word(text.data() + offset, 8));
  const std::uint64_t tail = folded_word(text.data() + offset, text.size() - offset);
  return static_cast<std::size_t>(mix(h ^ tail ^ process_seed()));
}

bool AsciiCaselessEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace ombrix
