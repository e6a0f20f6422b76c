// CoreGraphics as the agent calls it: geometry, synthetic events and their
// source, displays and their modes, the on-screen window list, the session
// dictionary, the screen-recording preflight, image sizes, and bitmap contexts
// that copy an image's pixels out and make an image of pixels. On Apple it is
// the framework; elsewhere the stand-in over the simulated Mac implements
// these declarations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ombrix/apple/core_foundation.h"

#if !OMBRIX_APPLE_DECLARED
#include <CoreGraphics/CoreGraphics.h>
#else
#include <sys/types.h>

OMBRIX_APPLE_VALUES_BEGIN

typedef double CGFloat;
struct CGPoint {
  CGFloat x;
  CGFloat y;
};
struct CGSize {
  CGFloat width;
  CGFloat height;
};
struct CGRect {
  CGPoint origin;
  CGSize size;
};

enum CGError : int32_t {
  kCGErrorSuccess = 0,
};

typedef uint32_t CGDirectDisplayID;
typedef uint32_t CGWindowID;
typedef uint16_t CGKeyCode;

enum CGEventType : uint32_t {
  kCGEventLeftMouseDown = 1,
  kCGEventLeftMouseUp = 2,
  kCGEventMouseMoved = 5,
  kCGEventKeyDown = 10,
  kCGEventKeyUp = 11,
  kCGEventScrollWheel = 22,
};
enum CGMouseButton : uint32_t {
  kCGMouseButtonLeft = 0,
  kCGMouseButtonRight = 1,
  kCGMouseButtonCenter = 2,
};
enum CGScrollEventUnit : uint32_t {
  kCGScrollEventUnitPixel = 0,
  kCGScrollEventUnitLine = 1,
};
enum CGEventField : uint32_t {
  kCGMouseEventClickState = 1,
  kCGMouseEventWindowUnderMousePointer = 91,
  kCGMouseEventWindowUnderMousePointerThatCanHandleThisEvent = 92,
};
enum CGEventTapLocation : uint32_t {
  kCGHIDEventTap = 0,
};
enum CGEventSourceStateID : int32_t {
  kCGEventSourceStateHIDSystemState = 1,
};
typedef uint64_t CGEventFlags;
typedef uint32_t CGWindowListOption;
enum : CGWindowListOption {
  kCGWindowListOptionOnScreenOnly = (1 << 0),
  kCGWindowListExcludeDesktopElements = (1 << 4),
};

typedef struct __CGEvent* CGEventRef;
typedef struct __CGEventSource* CGEventSourceRef;
typedef struct CGDisplayMode* CGDisplayModeRef;
typedef struct CGImage* CGImageRef;
typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGContext* CGContextRef;

enum CGImageAlphaInfo : uint32_t {
  kCGImageAlphaNoneSkipLast = 5,
};
typedef uint32_t CGBitmapInfo;
enum : CGBitmapInfo {
  kCGBitmapByteOrder32Big = (4 << 12),
};

OMBRIX_APPLE_VALUES_END

extern "C" {
CGEventSourceRef CGEventSourceCreate(CGEventSourceStateID stateID);
CGEventRef CGEventCreateMouseEvent(CGEventSourceRef source, CGEventType mouseType,
                                   CGPoint mouseCursorPosition, CGMouseButton mouseButton);
CGEventRef CGEventCreateScrollWheelEvent2(CGEventSourceRef source, CGScrollEventUnit units,
                                          uint32_t wheelCount, int32_t wheel1, int32_t wheel2,
                                          int32_t wheel3);
CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode virtualKey, bool keyDown);
void CGEventSetIntegerValueField(CGEventRef event, CGEventField field, int64_t value);
void CGEventSetFlags(CGEventRef event, CGEventFlags flags);
void CGEventSetLocation(CGEventRef event, CGPoint location);
void CGEventKeyboardSetUnicodeString(CGEventRef event, UniCharCount stringLength,
                                     const UniChar* unicodeString);
void CGEventPost(CGEventTapLocation tap, CGEventRef event);
void CGEventPostToPid(pid_t pid, CGEventRef event);
CFTimeInterval CGEventSourceSecondsSinceLastEventType(CGEventSourceStateID stateID,
                                                      CGEventType eventType);

CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays,
                               uint32_t* displayCount);
CGDirectDisplayID CGMainDisplayID(void);
CGRect CGDisplayBounds(CGDirectDisplayID display);
CGDisplayModeRef CGDisplayCopyDisplayMode(CGDirectDisplayID display);
size_t CGDisplayModeGetPixelWidth(CGDisplayModeRef mode);
void CGDisplayModeRelease(CGDisplayModeRef mode);

CFArrayRef CGWindowListCopyWindowInfo(CGWindowListOption option, CGWindowID relativeToWindow);
bool CGRectMakeWithDictionaryRepresentation(CFDictionaryRef dict, CGRect* rect);
CFDictionaryRef CGSessionCopyCurrentDictionary(void);
bool CGPreflightScreenCaptureAccess(void);

size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);

extern const CFStringRef kCGColorSpaceSRGB;
CGColorSpaceRef CGColorSpaceCreateWithName(CFStringRef name);
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo);
void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
}

#endif
