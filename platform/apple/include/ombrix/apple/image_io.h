// ImageIO's image destination as the screenshot encoder calls it: JPEG into a
// growable data buffer. On Apple it is the framework; elsewhere the stand-in
// over the simulated Mac implements these declarations.
#pragma once

#include <cstddef>

#include "ombrix/apple/core_foundation.h"
#include "ombrix/apple/core_graphics.h"

#if !OMBRIX_APPLE_DECLARED
#include <ImageIO/ImageIO.h>
#else

OMBRIX_APPLE_VALUES_BEGIN
typedef struct CGImageDestination* CGImageDestinationRef;
OMBRIX_APPLE_VALUES_END

extern "C" {
extern const CFStringRef kCGImageDestinationLossyCompressionQuality;

CFTypeID CGImageDestinationGetTypeID(void);
CGImageDestinationRef CGImageDestinationCreateWithData(CFMutableDataRef data, CFStringRef type,
                                                       size_t count, CFDictionaryRef options);
void CGImageDestinationAddImage(CGImageDestinationRef idst, CGImageRef image,
                                CFDictionaryRef properties);
bool CGImageDestinationFinalize(CGImageDestinationRef idst);
}

#endif
