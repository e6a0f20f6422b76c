#include "bundle_json.h"

namespace ombrix::audio_input {

void print_json_string(const char* bytes, std::FILE* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::fputc('"', out);
  for (const char* p = bytes; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x20) {
      const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
      std::fwrite(escape, 1, sizeof escape, out);
      continue;
    }
    if (byte == '"' || byte == '\\') std::fputc('\\', out);
    std::fputc(byte, out);
  }
  std::fputc('"', out);
}

}  // namespace ombrix::audio_input
