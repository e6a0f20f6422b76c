// Compiled for Apple targets only, against an SDK (scripts/check-macos): the
// SDK's headers first, then ours in check mode. Our function and extern
// constant declarations are redeclarations of the SDK's, so any differing
// signature fails to compile; below, every type and constant value we declare
// is compared with the SDK's.

#include <ApplicationServices/ApplicationServices.h>
#include <Carbon/Carbon.h>
#include <CoreAudio/AudioServerPlugIn.h>
#include <CoreAudio/CoreAudio.h>
#include <CoreFoundation/CFPlugInCOM.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <ImageIO/ImageIO.h>
#include <mach/mach_time.h>

#define OMBRIX_APPLE_CHECK 1
#include "ombrix/apple/accessibility.h"
#include "ombrix/apple/audio_server_plugin.h"
#include "ombrix/apple/core_audio.h"
#include "ombrix/apple/core_foundation.h"
#include "ombrix/apple/core_graphics.h"
#include "ombrix/apple/host_clock.h"
#include "ombrix/apple/image_io.h"
#include "ombrix/apple/keyboard_layout.h"
#include "same_as_sdk.h"

// CoreFoundation.
SAME_TYPE(UInt8);
SAME_TYPE(SInt8);
SAME_TYPE(UInt16);
SAME_TYPE(SInt16);
SAME_TYPE(UInt32);
SAME_TYPE(SInt32);
SAME_TYPE(UInt64);
SAME_TYPE(SInt64);
SAME_TYPE(Float32);
SAME_TYPE(Float64);
SAME_TYPE(Boolean);
SAME_TYPE(UniChar);
SAME_TYPE(UniCharCount);
SAME_TYPE(OSStatus);
SAME_TYPE(CFTypeID);
SAME_TYPE(CFOptionFlags);
SAME_TYPE(CFHashCode);
SAME_TYPE(CFIndex);
SAME_TYPE(CFTypeRef);
SAME_TYPE(CFPropertyListRef);
SAME_TYPE(CFAllocatorRef);
SAME_TYPE(CFStringRef);
SAME_TYPE(CFMutableStringRef);
SAME_TYPE(CFBooleanRef);
SAME_TYPE(CFNumberRef);
SAME_TYPE(CFNullRef);
SAME_TYPE(CFArrayRef);
SAME_TYPE(CFMutableArrayRef);
SAME_TYPE(CFDictionaryRef);
SAME_TYPE(CFMutableDictionaryRef);
SAME_TYPE(CFDataRef);
SAME_TYPE(CFMutableDataRef);
SAME_TYPE(CFUUIDRef);
SAME_TYPE(CFRunLoopRef);
SAME_TYPE(CFRunLoopSourceRef);
SAME_TYPE(CFRunLoopMode);
SAME_TYPE(CFStringEncoding);
SAME_TYPE(CFArrayRetainCallBack);
SAME_TYPE(CFArrayReleaseCallBack);
SAME_TYPE(CFArrayCopyDescriptionCallBack);
SAME_TYPE(CFArrayEqualCallBack);
SAME_TYPE(CFDictionaryRetainCallBack);
SAME_TYPE(CFDictionaryReleaseCallBack);
SAME_TYPE(CFDictionaryCopyDescriptionCallBack);
SAME_TYPE(CFDictionaryEqualCallBack);
SAME_TYPE(CFDictionaryHashCallBack);
SAME_TYPE(HRESULT);
SAME_TYPE(ULONG);
SAME_TYPE(LPVOID);
SAME_LAYOUT(REFIID);
SAME_ENUM(CFStringBuiltInEncodings);
SAME_ENUM(CFNumberType);
SAME_LAYOUT(CFRange);
SAME_FIELD(CFRange, location);
SAME_FIELD(CFRange, length);
SAME_LAYOUT(CFArrayCallBacks);
SAME_FIELD(CFArrayCallBacks, retain);
SAME_FIELD(CFArrayCallBacks, equal);
SAME_LAYOUT(CFDictionaryKeyCallBacks);
SAME_FIELD(CFDictionaryKeyCallBacks, hash);
SAME_LAYOUT(CFDictionaryValueCallBacks);
SAME_FIELD(CFDictionaryValueCallBacks, equal);
SAME_LAYOUT(CFUUIDBytes);
SAME_FIELD(CFUUIDBytes, byte15);
SAME_VALUE(kCFStringEncodingUTF8);
SAME_VALUE(kCFNumberSInt8Type);
SAME_VALUE(kCFNumberSInt16Type);
SAME_VALUE(kCFNumberSInt32Type);
SAME_VALUE(kCFNumberSInt64Type);
SAME_VALUE(kCFNumberFloat32Type);
SAME_VALUE(kCFNumberFloat64Type);
SAME_VALUE(kCFNumberCharType);
SAME_VALUE(kCFNumberShortType);
SAME_VALUE(kCFNumberIntType);
SAME_VALUE(kCFNumberLongType);
SAME_VALUE(kCFNumberLongLongType);
SAME_VALUE(kCFNumberFloatType);
SAME_VALUE(kCFNumberDoubleType);
SAME_VALUE(kCFNumberCFIndexType);
SAME_VALUE(kCFNumberNSIntegerType);
SAME_VALUE(kCFNumberCGFloatType);
SAME_VALUE(kCFNumberMaxType);

// Accessibility.
SAME_ENUM(AXError);
SAME_ENUM(AXValueType);
SAME_TYPE(AXCopyMultipleAttributeOptions);
SAME_TYPE(AXUIElementRef);
SAME_TYPE(AXValueRef);
SAME_TYPE(AXObserverRef);
SAME_TYPE(AXObserverCallback);
SAME_VALUE(kAXErrorSuccess);
SAME_VALUE(kAXErrorFailure);
SAME_VALUE(kAXErrorIllegalArgument);
SAME_VALUE(kAXErrorInvalidUIElement);
SAME_VALUE(kAXErrorCannotComplete);
SAME_VALUE(kAXErrorAttributeUnsupported);
SAME_VALUE(kAXErrorActionUnsupported);
SAME_VALUE(kAXErrorNotificationUnsupported);
SAME_VALUE(kAXErrorNotImplemented);
SAME_VALUE(kAXErrorAPIDisabled);
SAME_VALUE(kAXErrorNoValue);
SAME_VALUE(kAXValueTypeCGPoint);
SAME_VALUE(kAXValueTypeCGSize);
SAME_VALUE(kAXValueTypeCGRect);
SAME_VALUE(kAXValueTypeCFRange);
SAME_VALUE(kAXValueTypeAXError);
SAME_VALUE(kAXValueTypeIllegal);
SAME_VALUE(kAXCopyMultipleAttributeOptionStopOnError);

// CoreGraphics.
SAME_TYPE(CGFloat);
SAME_LAYOUT(CGPoint);
SAME_FIELD(CGPoint, x);
SAME_FIELD(CGPoint, y);
SAME_LAYOUT(CGSize);
SAME_FIELD(CGSize, width);
SAME_FIELD(CGSize, height);
SAME_LAYOUT(CGRect);
SAME_FIELD(CGRect, origin);
SAME_FIELD(CGRect, size);
SAME_ENUM(CGError);
SAME_TYPE(CGDirectDisplayID);
SAME_TYPE(CGWindowID);
SAME_TYPE(CGKeyCode);
SAME_ENUM(CGEventType);
SAME_ENUM(CGMouseButton);
SAME_ENUM(CGScrollEventUnit);
SAME_ENUM(CGEventField);
SAME_ENUM(CGEventTapLocation);
SAME_ENUM(CGEventSourceStateID);
SAME_TYPE(CGEventFlags);
SAME_TYPE(CGWindowListOption);
SAME_TYPE(CGEventRef);
SAME_TYPE(CGEventSourceRef);
SAME_TYPE(CGDisplayModeRef);
SAME_TYPE(CGImageRef);
SAME_TYPE(CGColorSpaceRef);
SAME_TYPE(CGContextRef);
SAME_ENUM(CGImageAlphaInfo);
SAME_TYPE(CGBitmapInfo);
SAME_VALUE(kCGErrorSuccess);
SAME_VALUE(kCGEventLeftMouseDown);
SAME_VALUE(kCGEventLeftMouseUp);
SAME_VALUE(kCGEventMouseMoved);
SAME_VALUE(kCGEventKeyDown);
SAME_VALUE(kCGEventKeyUp);
SAME_VALUE(kCGEventScrollWheel);
SAME_VALUE(kCGMouseButtonLeft);
SAME_VALUE(kCGMouseButtonRight);
SAME_VALUE(kCGMouseButtonCenter);
SAME_VALUE(kCGScrollEventUnitPixel);
SAME_VALUE(kCGScrollEventUnitLine);
SAME_VALUE(kCGMouseEventClickState);
SAME_VALUE(kCGMouseEventWindowUnderMousePointer);
SAME_VALUE(kCGMouseEventWindowUnderMousePointerThatCanHandleThisEvent);
SAME_VALUE(kCGHIDEventTap);
SAME_VALUE(kCGEventSourceStateHIDSystemState);
SAME_VALUE(kCGWindowListOptionOnScreenOnly);
SAME_VALUE(kCGWindowListExcludeDesktopElements);
SAME_VALUE(kCGImageAlphaNoneSkipLast);
SAME_VALUE(kCGBitmapByteOrder32Big);

// ImageIO.
SAME_TYPE(CGImageDestinationRef);

// Host clock.
SAME_TYPE(kern_return_t);
SAME_LAYOUT(mach_timebase_info_data_t);
SAME_FIELD(mach_timebase_info_data_t, numer);
SAME_FIELD(mach_timebase_info_data_t, denom);

// Keyboard layout.
SAME_TYPE(TISInputSourceRef);
SAME_TYPE(OptionBits);
SAME_VALUE(kUCKeyActionDown);
SAME_VALUE(kUCKeyTranslateNoDeadKeysMask);
SAME_VALUE(cmdKey);
