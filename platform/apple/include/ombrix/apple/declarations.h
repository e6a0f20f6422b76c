// How our declarations of Apple's names are compiled. Off Apple they are the
// definitions the project builds against (the stand-in library implements the
// functions). The SDK check (OMBRIX_APPLE_CHECK, on an Apple target after the
// SDK headers) compiles them beside the SDK's own: functions and extern
// constants are redeclared at global scope, so a differing signature fails to
// compile, while types and constant values go into namespace ombrix_declared,
// where the check files compare them with the SDK's one by one.
#pragma once

#if defined(OMBRIX_APPLE_CHECK)
#define OMBRIX_APPLE_VALUES_BEGIN namespace ombrix_declared {
#define OMBRIX_APPLE_VALUES_END }
#else
#define OMBRIX_APPLE_VALUES_BEGIN
#define OMBRIX_APPLE_VALUES_END
#endif

// True where our declarations stand in for the SDK's.
#if !defined(__APPLE__) || defined(OMBRIX_APPLE_CHECK)
#define OMBRIX_APPLE_DECLARED 1
#else
#define OMBRIX_APPLE_DECLARED 0
#endif
