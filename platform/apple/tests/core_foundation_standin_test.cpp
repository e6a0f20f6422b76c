// Where the project's code could tell the stand-in from CoreFoundation: text conversion,
// number conversion, dictionary keys and reference counting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/apple/core_foundation.h"
#include "ombrix/apple/standin/cf_object.h"

namespace {

class CoreFoundationStandin : public ::testing::Test {
 protected:
  void SetUp() override { live_ = ombrix_cf_live_objects(); }
  void TearDown() override { EXPECT_EQ(ombrix_cf_live_objects(), live_); }

 private:
  long live_ = 0;
};

TEST_F(CoreFoundationStandin, Utf8IsConvertedStrictlyBothWays) {
  struct Case {
    const char* name;
    std::string bytes;
    bool accepted;
    CFIndex units;
  };
  const Case cases[] = {
      {"ASCII", "Ok", true, 2},
      {"four-byte character", "\xF0\x9F\x98\x80", true, 2},
      {"truncated sequence", "\xC3", false, 0},
      {"encoded surrogate", "\xED\xA0\x80", false, 0},
      {"overlong", "\xC0\xAF", false, 0},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, 0},
      {"embedded NUL", std::string("a\0b", 3), true, 3},
  };
  for (const Case& c : cases) {
    CFStringRef string =
        CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(c.bytes.data()),
                                static_cast<CFIndex>(c.bytes.size()), kCFStringEncodingUTF8, false);
    EXPECT_EQ(string != nullptr, c.accepted) << c.name;
    if (!string) continue;
    EXPECT_EQ(CFStringGetLength(string), c.units) << c.name;
    CFRelease(string);
  }
}

TEST_F(CoreFoundationStandin, CStringNeedsRoomAndPairedSurrogates) {
  const UniChar pair[] = {'a', 0xD83D, 0xDE00};
  const UniChar lone[] = {'a', 0xD83D};
  CFStringRef paired = CFStringCreateWithCharacters(kCFAllocatorDefault, pair, 3);
  CFStringRef unpaired = CFStringCreateWithCharacters(kCFAllocatorDefault, lone, 2);
  char buffer[8];
  ASSERT_TRUE(CFStringGetCString(paired, buffer, sizeof buffer, kCFStringEncodingUTF8));
  EXPECT_EQ(std::string(buffer), "a\xF0\x9F\x98\x80");
  EXPECT_FALSE(CFStringGetCString(paired, buffer, 5, kCFStringEncodingUTF8));  // no room for NUL
  EXPECT_FALSE(CFStringGetCString(unpaired, buffer, sizeof buffer, kCFStringEncodingUTF8));
  EXPECT_GE(CFStringGetMaximumSizeForEncoding(3, kCFStringEncodingUTF8), 5);
  CFRelease(paired);
  CFRelease(unpaired);
}

TEST_F(CoreFoundationStandin, NumbersConvertLikeTheFramework) {
  const double half = 2.5;
  const SInt64 big = SInt64{1} << 40;
  CFNumberRef real = CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &half);
  CFNumberRef integer = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &big);
  EXPECT_TRUE(CFNumberIsFloatType(real));
  EXPECT_FALSE(CFNumberIsFloatType(integer));
  EXPECT_EQ(CFNumberGetType(integer), kCFNumberSInt64Type);
  SInt32 narrow = 0;
  EXPECT_FALSE(CFNumberGetValue(real, kCFNumberSInt32Type, &narrow));  // fraction lost
  EXPECT_EQ(narrow, 2);
  EXPECT_FALSE(CFNumberGetValue(integer, kCFNumberSInt32Type, &narrow));  // out of range
  double wide = 0;
  EXPECT_TRUE(CFNumberGetValue(integer, kCFNumberDoubleType, &wide));
  EXPECT_EQ(wide, 1099511627776.0);
  CFRelease(real);
  CFRelease(integer);
}

TEST_F(CoreFoundationStandin, DictionariesFindEqualKeysAndKeepTheLastValue) {
  CFStringRef first = CFStringCreateWithCString(kCFAllocatorDefault, "key", kCFStringEncodingUTF8);
  const void* keys[] = {first, CFSTR("key"), CFSTR("other")};
  const void* values[] = {kCFBooleanTrue, kCFBooleanFalse, kCFNull};
  CFDictionaryRef dictionary =
      CFDictionaryCreate(kCFAllocatorDefault, keys, values, 3, &kCFTypeDictionaryKeyCallBacks,
                         &kCFTypeDictionaryValueCallBacks);
  CFRelease(first);  // the dictionary keeps its own reference
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 2);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("key")), kCFBooleanFalse);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("missing")), nullptr);
  CFRelease(dictionary);
}

TEST(CoreFoundationStandinDeathTest, NullObjectsStopTheProcess) {
  EXPECT_DEATH(CFRetain(nullptr), "CFRetain called with NULL");
  EXPECT_DEATH(CFGetTypeID(nullptr), "CFGetTypeID called with NULL");
}

}  // namespace
