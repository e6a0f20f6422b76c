// Text Input Sources and UCKeyTranslate answered by the simulated Mac. The
// layout data an input source holds is the stand-in's own: for each of the two
// modifier states (none, command) and each key code 0 to 127, a count of UTF-16
// units followed by the units, which UCKeyTranslate reads back.

#include <cstring>
#include <vector>

#include "adapters/native_mac/standin/simulated_mac_binding.h"
#include "adapters/native_mac/standin/standin_objects.h"
#include "ombrix/apple/standin/constant_string.h"

namespace ombrix::standin {
namespace {

constexpr std::size_t kKeyCodes = 128;

void append_layout(std::vector<UniChar>& data, const desktop::KeyLayout& layout) {
  for (std::size_t code = 0; code < kKeyCodes; ++code) {
    const std::u16string typed = code < layout.size() ? layout[code] : std::u16string();
    data.push_back(static_cast<UniChar>(typed.size()));
    data.insert(data.end(), typed.begin(), typed.end());
  }
}

TISInputSourceRef copy_input_source(desktop::KeyLayoutSource source) {
  sim::SimulatedMac& mac = bound_mac();
  const std::optional<desktop::KeyLayout> plain = mac.copy_key_layout(source, false);
  const std::optional<desktop::KeyLayout> command = mac.copy_key_layout(source, true);
  mac::CfRef<CFDataRef> layout_data;
  if (plain && command) {
    std::vector<UniChar> data;
    append_layout(data, *plain);
    append_layout(data, *command);
    layout_data = mac::CfRef<CFDataRef>::adopt(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(data.data()),
                     static_cast<CFIndex>(data.size() * sizeof(UniChar))));
  }
  return make_object<__TISInputSource>(apple::standin::kInputSourceTypeId, std::move(layout_data));
}

// The units of `code` in the layout data's table for `command`; their count in `length`.
const UniChar* find_key(const UCKeyboardLayout* layout, bool command, UInt16 code,
                        UniChar* length) {
  const auto* units = reinterpret_cast<const UniChar*>(layout);
  for (std::size_t table = 0; table <= (command ? 1u : 0u); ++table) {
    for (std::size_t key = 0; key < kKeyCodes; ++key) {
      if (table == (command ? 1u : 0u) && key == code) {
        *length = units[0];
        return units + 1;
      }
      units += 1 + units[0];
    }
  }
  return nullptr;
}

}  // namespace
}  // namespace ombrix::standin

using namespace ombrix;
using namespace ombrix::standin;

extern "C" {

const CFStringRef kTISPropertyUnicodeKeyLayoutData = CFSTR("TISPropertyUnicodeKeyLayoutData");

TISInputSourceRef TISCopyCurrentKeyboardLayoutInputSource(void) {
  return copy_input_source(desktop::KeyLayoutSource::kCurrent);
}

TISInputSourceRef TISCopyCurrentASCIICapableKeyboardLayoutInputSource(void) {
  return copy_input_source(desktop::KeyLayoutSource::kAsciiCapable);
}

void* TISGetInputSourceProperty(TISInputSourceRef inputSource, CFStringRef propertyKey) {
  if (!inputSource || !CFEqual(propertyKey, kTISPropertyUnicodeKeyLayoutData)) return nullptr;
  return const_cast<__CFData*>(inputSource->layout_data.get());
}

Boolean IsSecureEventInputEnabled(void) {
  return bound_mac().is_secure_event_input_enabled();
}

// ANSI, as any keyboard type serves the simulated Mac's layouts.
UInt8 LMGetKbdType(void) {
  return 40;
}

OSStatus UCKeyTranslate(const UCKeyboardLayout* keyLayoutPtr, UInt16 virtualKeyCode, UInt16,
                        UInt32 modifierKeyState, UInt32, OptionBits, UInt32* deadKeyState,
                        UniCharCount maxStringLength, UniCharCount* actualStringLength,
                        UniChar unicodeString[]) {
  constexpr OSStatus kParamErr = -50;
  constexpr OSStatus kOutputBufferTooSmall = -25340;
  if (!keyLayoutPtr || !deadKeyState || !actualStringLength || virtualKeyCode >= kKeyCodes) {
    return kParamErr;
  }
  UniChar length = 0;
  const bool command = (modifierKeyState & ((cmdKey >> 8) & 0xFF)) != 0;
  const UniChar* typed = find_key(keyLayoutPtr, command, virtualKeyCode, &length);
  if (length > maxStringLength) return kOutputBufferTooSmall;
  std::memcpy(unicodeString, typed, length * sizeof(UniChar));
  *actualStringLength = length;
  *deadKeyState = 0;
  return 0;
}

}  // extern "C"
