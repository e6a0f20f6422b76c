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

}  // namespace

std::size_t SeededStringHash::operator()(std::string_view text) const {
  std::uint64_t h = process_seed() ^ text.size();
  std::size_t offset = 0;
  for (; offset + 8 <= text.size(); offset += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + offset, 8);
    h = mix(h ^ word);
  }
  std::uint64_t tail = 0;
  if (offset < text.size()) std::memcpy(&tail, text.data() + offset, text.size() - offset);
  return static_cast<std::size_t>(mix(h ^ tail ^ process_seed()));
}

}  // namespace ombrix
