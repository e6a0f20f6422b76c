// The keyboard as the agent reads it (HIToolbox): the current and the ASCII-capable
// input source (Text Input Sources), their Unicode layout data, the keyboard type,
// UCKeyTranslate (CarbonCore) of a key code, and whether Secure Event Input is on. On Apple it is
// the framework; elsewhere the stand-in over the simulated Mac implements these
// declarations. Text Input Sources must be called on the main thread.
#pragma once

#include "ombrix/apple/core_foundation.h"

#if !OMBRIX_APPLE_DECLARED
#include <Carbon/Carbon.h>
#else

OMBRIX_APPLE_VALUES_BEGIN
typedef struct __TISInputSource* TISInputSourceRef;
typedef UInt32 OptionBits;
struct UCKeyboardLayout;
enum : UInt16 {
  kUCKeyActionDown = 0,
};
enum : UInt32 {
  kUCKeyTranslateNoDeadKeysMask = 1,
};
// The command key in UCKeyTranslate's modifier key state (cmdKey >> 8).
enum : UInt32 {
  cmdKey = 1 << 8,
};
OMBRIX_APPLE_VALUES_END

extern "C" {
extern const CFStringRef kTISPropertyUnicodeKeyLayoutData;

TISInputSourceRef TISCopyCurrentKeyboardLayoutInputSource(void);
TISInputSourceRef TISCopyCurrentASCIICapableKeyboardLayoutInputSource(void);
void* TISGetInputSourceProperty(TISInputSourceRef inputSource, CFStringRef propertyKey);
UInt8 LMGetKbdType(void);
Boolean IsSecureEventInputEnabled(void);
OSStatus UCKeyTranslate(const UCKeyboardLayout* keyLayoutPtr, UInt16 virtualKeyCode,
                        UInt16 keyAction, UInt32 modifierKeyState, UInt32 keyboardType,
                        OptionBits keyTranslateOptions, UInt32* deadKeyState,
                        UniCharCount maxStringLength, UniCharCount* actualStringLength,
                        UniChar unicodeString[]);
}

#endif
