// Any accepted text must write back to compact text that parses to the same value,
// and writing that value again must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/reader.h"
#include "json/writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = ombrix::json::parse(text);
  if (!value) return 0;
  const std::string written = ombrix::json::to_compact_string(*value);
  auto again = ombrix::json::parse(written);
  if (!again || ombrix::json::to_compact_string(*again) != written) std::abort();
  return 0;
}
