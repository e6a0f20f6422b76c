// The CoreFoundation stand-in must fail where the framework fails, so that a NULL handed to it
// is caught by these tests rather than first on a Mac.
#include "ombrix/apple/core_foundation.h"

#include <gtest/gtest.h>

namespace {

TEST(CoreFoundationDeathTest, NullObjectStopsTheProcess) {
  CFStringRef text = CFSTR("text");
  EXPECT_DEATH(CFRelease(nullptr), "CFRelease called with NULL");
  EXPECT_DEATH(CFEqual(nullptr, text), "CFEqual called with NULL");
  EXPECT_DEATH(CFEqual(text, nullptr), "CFEqual called with NULL");
}

}  // namespace
