// Every property of the object tree through the interface table: values, sizes, item sizes,
// short buffers, scopes, UID translation and the errors of the lookup.
#include <gtest/gtest.h>

#include <string>

#include "driver_host.h"

namespace ombrix::microphone::testing {
namespace {

constexpr UInt32 code(const char (&text)[5]) {
  return apple::four_char_code(text);
}

using Bytes = std::vector<unsigned char>;

template <class... T>
Bytes bytes_of(const T&... values) {
  Bytes out;
  const auto append = [&out](const auto& value) {
    const auto* first = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), first, first + sizeof value);
  };
  (append(values), ...);
  return out;
}

struct Row {
  AudioObjectID object;
  UInt32 selector;
  UInt32 item_size;
  Bytes value;                 // expected bytes, unless `text` is set
  CFStringRef text = nullptr;  // expected string, compared by CFEqual

  std::string name() const {
    const char selector_text[5] = {
        static_cast<char>(selector >> 24), static_cast<char>(selector >> 16),
        static_cast<char>(selector >> 8), static_cast<char>(selector), 0};
    return "object " + std::to_string(object) + " '" + selector_text + "'";
  }
  UInt32 size() const { return text != nullptr ? 8 : static_cast<UInt32>(value.size()); }
};

Row word(AudioObjectID object, UInt32 selector, UInt32 value) {
  return {object, selector, 4, bytes_of(value)};
}
Row list(AudioObjectID object, UInt32 selector, Bytes ids) {
  return {object, selector, 4, std::move(ids)};
}
Row text(AudioObjectID object, UInt32 selector, CFStringRef value) {
  return {object, selector, 8, {}, value};
}
template <class T>
Row single(AudioObjectID object, UInt32 selector, const T& value) {
  return {object, selector, sizeof(T), bytes_of(value)};
}

AudioStreamBasicDescription stream_format() {
  return {48000.0, code("lpcm"), 9, 8, 1, 8, 2, 32, 0};
}

std::vector<Row> device_rows(AudioObjectID device, AudioObjectID stream, CFStringRef name,
                             CFStringRef uid, UInt32 is_input) {
  const UInt32 stereo[2] = {1, 2};
  return {
      word(device, code("bcls"), code("aobj")),
      word(device, code("clas"), code("adev")),
      word(device, code("stdv"), 1),
      text(device, code("lnam"), name),
      text(device, code("lmak"), CFSTR("Ombrix")),
      text(device, code("uid "), uid),
      text(device, code("muid"), CFSTR("OmbrixMicrophone_ModelUID")),
      word(device, code("tran"), code("virt")),
      word(device, code("akin"), device),
      word(device, code("clkd"), 0),
      word(device, code("livn"), 1),
      word(device, code("goin"), 0),
      word(device, code("dflt"), is_input),
      word(device, code("sflt"), 0),
      word(device, code("ltnc"), 0),
      word(device, code("saft"), 0),
      word(device, code("hidn"), 0),
      word(device, code("cstb"), 1),
      word(device, code("ring"), 16384),
      single(device, code("nsrt"), 48000.0),
      single(device, code("nsr#"), AudioValueRange{48000.0, 48000.0}),
      single(device, code("dch2"), stereo),
      list(device, code("ctrl"), {}),
      list(device, code("ownd"), bytes_of(stream)),
      list(device, code("stm#"), bytes_of(stream)),
  };
}

std::vector<Row> stream_rows(AudioObjectID stream, AudioObjectID device, UInt32 is_input,
                             UInt32 terminal) {
  const AudioStreamRangedDescription ranged{stream_format(), {48000.0, 48000.0}};
  return {
      word(stream, code("bcls"), code("aobj")),
      word(stream, code("clas"), code("astr")),
      word(stream, code("stdv"), device),
      list(stream, code("ownd"), {}),
      word(stream, code("ltnc"), 0),
      word(stream, code("sact"), 1),
      word(stream, code("schn"), 1),
      word(stream, code("sdir"), is_input),
      word(stream, code("term"), terminal),
      single(stream, code("sfmt"), stream_format()),
      single(stream, code("pft "), stream_format()),
      single(stream, code("sfma"), ranged),
      single(stream, code("pfta"), ranged),
  };
}

std::vector<Row> all_rows() {
  std::vector<Row> rows = {
      word(kPlugIn, code("bcls"), code("aobj")),
      word(kPlugIn, code("clas"), code("aplg")),
      word(kPlugIn, code("stdv"), 0),
      text(kPlugIn, code("lmak"), CFSTR("Ombrix")),
      list(kPlugIn, code("ownd"), bytes_of(2U, 4U)),
      list(kPlugIn, code("dev#"), bytes_of(2U, 4U)),
      word(kPlugIn, code("uidd"), 0),
      text(kPlugIn, code("rsrc"), CFSTR("")),
  };
  for (auto part : {
           device_rows(kMicrophone, kMicrophoneStream, CFSTR("Ombrix Microphone"),
                       CFSTR("OmbrixMicrophone_Input_UID"), 1),
           device_rows(kFeed, kFeedStream, CFSTR("Ombrix Microphone Feed"),
                       CFSTR("OmbrixMicrophone_Feed_UID"), 0),
           stream_rows(kMicrophoneStream, kMicrophone, 1, code("micr")),
           stream_rows(kFeedStream, kFeed, 0, code("spkr")),
       }) {
    rows.insert(rows.end(), part.begin(), part.end());
  }
  return rows;
}

AudioObjectPropertyAddress global(UInt32 selector) {
  return {selector, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMain};
}

TEST(Properties, EveryRowAnswersItsValueAndSize) {
  for (const Row& row : all_rows()) {
    SCOPED_TRACE(row.name());
    const AudioObjectPropertyAddress address = global(row.selector);
    UInt32 size = 0;
    EXPECT_EQ(calls().GetPropertyDataSize(driver(), row.object, 0, &address, 0, nullptr, &size),
              kAudioHardwareNoError);
    EXPECT_EQ(size, row.size());

    const PropertyRead read = read_property(row.object, row.selector);
    ASSERT_EQ(read.status, kAudioHardwareNoError);
    ASSERT_EQ(read.size, row.size());
    if (row.text != nullptr) {
      CFStringRef value = nullptr;
      std::memcpy(&value, read.data.data(), sizeof value);
      EXPECT_TRUE(CFEqual(value, row.text));
    } else {
      EXPECT_EQ(Bytes(read.data.begin(), read.data.begin() + read.size), row.value);
    }
  }
}

TEST(Properties, BuffersShortByOneByteRefuseSingleValuesAndCutArrays) {
  for (const Row& row : all_rows()) {
    if (row.size() == 0) continue;
    SCOPED_TRACE(row.name());
    const PropertyRead read = read_property(row.object, row.selector, row.size() - 1);
    if (row.item_size == row.size()) {
      EXPECT_EQ(read.status, kAudioHardwareBadPropertySizeError);
      EXPECT_EQ(read.size, 0xDEADBEEF);
      EXPECT_EQ(read.data, Bytes(row.size() - 1, 0xA5));
    } else {
      EXPECT_EQ(read.status, kAudioHardwareNoError);
      EXPECT_EQ(read.size, row.size() - row.item_size);
    }
  }
}

TEST(Properties, EveryRowExistsAndNoneIsSettable) {
  for (const Row& row : all_rows()) {
    SCOPED_TRACE(row.name());
    const AudioObjectPropertyAddress address = global(row.selector);
    EXPECT_TRUE(calls().HasProperty(driver(), row.object, 0, &address));
    Boolean settable = true;
    EXPECT_EQ(calls().IsPropertySettable(driver(), row.object, 0, &address, &settable),
              kAudioHardwareNoError);
    EXPECT_FALSE(settable);
    const UInt32 data = 0;
    EXPECT_EQ(
        calls().SetPropertyData(driver(), row.object, 0, &address, 0, nullptr, sizeof data, &data),
        kAudioHardwareUnsupportedOperationError);
  }
  const AudioObjectPropertyAddress address = global(code("nsrt"));
  EXPECT_EQ(calls().IsPropertySettable(driver(), kMicrophone, 0, &address, nullptr),
            kAudioHardwareNoError);
  EXPECT_EQ(property<Float64>(kMicrophone, code("nsrt")), 48000.0);
}

TEST(Properties, ShortBuffers) {
  struct Case {
    AudioObjectID object;
    UInt32 selector;
    UInt32 buffer_size;
    OSStatus status;
    Bytes copied;
  };
  const Case cases[] = {
      {kPlugIn, code("dev#"), 4, kAudioHardwareNoError, bytes_of(2U)},
      {kPlugIn, code("dev#"), 7, kAudioHardwareNoError, bytes_of(2U)},
      {kPlugIn, code("dev#"), 3, kAudioHardwareNoError, {}},
      {kPlugIn, code("ownd"), 0, kAudioHardwareNoError, {}},
      {kPlugIn, code("dev#"), 100, kAudioHardwareNoError, bytes_of(2U, 4U)},
      {kMicrophone, code("ctrl"), 0, kAudioHardwareNoError, {}},
      {kMicrophone, code("nsrt"), 4, kAudioHardwareBadPropertySizeError, {}},
      {kFeed, code("lnam"), 0, kAudioHardwareBadPropertySizeError, {}},
      {kFeedStream, code("sfma"), 40, kAudioHardwareBadPropertySizeError, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.object) + " buffer " + std::to_string(c.buffer_size));
    const PropertyRead read = read_property(c.object, c.selector, c.buffer_size);
    EXPECT_EQ(read.status, c.status);
    if (c.status != kAudioHardwareNoError) {
      EXPECT_EQ(read.size, 0xDEADBEEF);
    } else {
      EXPECT_EQ(read.size, c.copied.size());
    }
    Bytes expected = c.copied;
    expected.resize(read.data.size(), 0xA5);
    EXPECT_EQ(read.data, expected) << "nothing beyond the copied items is written";
  }
}

TEST(Properties, DeviceStreamsDependOnTheScope) {
  struct Case {
    AudioObjectID device;
    AudioObjectPropertyScope scope;
    Bytes streams;
  };
  const Case cases[] = {
      {kMicrophone, kAudioObjectPropertyScopeGlobal, bytes_of(kMicrophoneStream)},
      {kMicrophone, kAudioObjectPropertyScopeInput, bytes_of(kMicrophoneStream)},
      {kMicrophone, kAudioObjectPropertyScopeOutput, {}},
      {kMicrophone, code("ptru"), {}},
      {kFeed, kAudioObjectPropertyScopeGlobal, bytes_of(kFeedStream)},
      {kFeed, kAudioObjectPropertyScopeOutput, bytes_of(kFeedStream)},
      {kFeed, kAudioObjectPropertyScopeInput, {}},
  };
  for (const Case& c : cases) {
    for (const UInt32 selector : {code("ownd"), code("stm#")}) {
      const PropertyRead read = read_property(c.device, selector, 64, c.scope);
      ASSERT_EQ(read.status, kAudioHardwareNoError);
      EXPECT_EQ(Bytes(read.data.begin(), read.data.begin() + read.size), c.streams)
          << "device " << c.device << " scope " << c.scope;
      const AudioObjectPropertyAddress address{selector, c.scope, 0};
      UInt32 size = 0;
      calls().GetPropertyDataSize(driver(), c.device, 0, &address, 0, nullptr, &size);
      EXPECT_EQ(size, c.streams.size());
    }
  }
}

TEST(Properties, TranslatesDeviceUIDs) {
  CFStringRef made =
      CFStringCreateWithCString(nullptr, "OmbrixMicrophone_Feed_UID", kCFStringEncodingUTF8);
  struct Case {
    const char* name;
    UInt32 qualifier_size;
    CFStringRef uid;
    bool pass_qualifier;
    AudioObjectID device;
  };
  const Case cases[] = {
      {"input UID", 8, CFSTR("OmbrixMicrophone_Input_UID"), true, kMicrophone},
      {"feed UID", 8, CFSTR("OmbrixMicrophone_Feed_UID"), true, kFeed},
      {"feed UID made at run time", 8, made, true, kFeed},
      {"other UID", 8, CFSTR("BuiltInMicrophoneDevice"), true, kAudioObjectUnknown},
      {"UID prefix", 8, CFSTR("OmbrixMicrophone_Input"), true, kAudioObjectUnknown},
      {"device name", 8, CFSTR("Ombrix Microphone"), true, kAudioObjectUnknown},
      {"null string", 8, nullptr, true, kAudioObjectUnknown},
      {"no qualifier", 0, nullptr, false, kAudioObjectUnknown},
      {"null qualifier data", 8, nullptr, false, kAudioObjectUnknown},
      {"qualifier of 4 bytes", 4, CFSTR("OmbrixMicrophone_Input_UID"), true, kAudioObjectUnknown},
      {"qualifier of 16 bytes", 16, CFSTR("OmbrixMicrophone_Input_UID"), true, kAudioObjectUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFStringRef qualifier[2] = {c.uid, nullptr};
    const void* qualifier_data = c.pass_qualifier ? qualifier : nullptr;
    const PropertyRead read =
        read_property(kPlugIn, code("uidd"), 4, kAudioObjectPropertyScopeGlobal, c.qualifier_size,
                      qualifier_data);
    ASSERT_EQ(read.status, kAudioHardwareNoError);
    ASSERT_EQ(read.size, 4U);
    AudioObjectID device = 99;
    std::memcpy(&device, read.data.data(), sizeof device);
    EXPECT_EQ(device, c.device);
  }
  CFRelease(made);
}

TEST(Properties, LookupErrors) {
  struct Case {
    const char* name;
    AudioObjectID object;
    UInt32 selector;
    OSStatus status;
  };
  const Case cases[] = {
      {"unknown selector on the plug-in", kPlugIn, code("zzzz"),
       kAudioHardwareUnknownPropertyError},
      {"device selector on the plug-in", kPlugIn, code("nsrt"), kAudioHardwareUnknownPropertyError},
      {"plug-in selector on a device", kMicrophone, code("dev#"),
       kAudioHardwareUnknownPropertyError},
      {"stream selector on a device", kFeed, code("sfmt"), kAudioHardwareUnknownPropertyError},
      {"device selector on a stream", kMicrophoneStream, code("lnam"),
       kAudioHardwareUnknownPropertyError},
      {"translation on a stream", kFeedStream, code("uidd"), kAudioHardwareUnknownPropertyError},
      {"object 0", kAudioObjectUnknown, code("clas"), kAudioHardwareBadObjectError},
      {"object 6", 6, code("clas"), kAudioHardwareBadObjectError},
      {"object 6, unknown selector", 6, code("zzzz"), kAudioHardwareBadObjectError},
      {"object 0xFFFFFFFF", 0xFFFFFFFF, code("lnam"), kAudioHardwareBadObjectError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioObjectPropertyAddress address = global(c.selector);
    EXPECT_FALSE(calls().HasProperty(driver(), c.object, 0, &address));
    Boolean settable = 7;
    EXPECT_EQ(calls().IsPropertySettable(driver(), c.object, 0, &address, &settable), c.status);
    EXPECT_EQ(settable, 7);
    UInt32 size = 0xDEADBEEF;
    EXPECT_EQ(calls().GetPropertyDataSize(driver(), c.object, 0, &address, 0, nullptr, &size),
              c.status);
    EXPECT_EQ(size, 0xDEADBEEF);
    const PropertyRead read = read_property(c.object, c.selector);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.size, 0xDEADBEEF);
    EXPECT_EQ(read.data, Bytes(64, 0xA5));
    const UInt32 data = 0;
    EXPECT_EQ(
        calls().SetPropertyData(driver(), c.object, 0, &address, 0, nullptr, sizeof data, &data),
        c.status);
  }
}

TEST(Properties, NullAddressAndOutPointersAreIllegal) {
  constexpr OSStatus kIllegal = kAudioHardwareIllegalOperationError;
  UInt32 size = 0;
  unsigned char buffer[64];
  Boolean settable = 0;
  EXPECT_FALSE(calls().HasProperty(driver(), kPlugIn, 0, nullptr));
  EXPECT_EQ(calls().IsPropertySettable(driver(), kPlugIn, 0, nullptr, &settable), kIllegal);
  EXPECT_EQ(calls().GetPropertyDataSize(driver(), kPlugIn, 0, nullptr, 0, nullptr, &size),
            kIllegal);
  EXPECT_EQ(calls().GetPropertyData(driver(), kPlugIn, 0, nullptr, 0, nullptr, 64, &size, buffer),
            kIllegal);
  EXPECT_EQ(calls().SetPropertyData(driver(), kPlugIn, 0, nullptr, 0, nullptr, 0, nullptr),
            kIllegal);

  const AudioObjectPropertyAddress address = global(code("dev#"));
  EXPECT_EQ(calls().GetPropertyDataSize(driver(), kPlugIn, 0, &address, 0, nullptr, nullptr),
            kIllegal);
  EXPECT_EQ(
      calls().GetPropertyData(driver(), kPlugIn, 0, &address, 0, nullptr, 64, nullptr, buffer),
      kIllegal);
  EXPECT_EQ(calls().GetPropertyData(driver(), kPlugIn, 0, &address, 0, nullptr, 64, &size, nullptr),
            kIllegal);
  // Null out pointers are checked before the object: a bad object still answers 'nope'.
  EXPECT_EQ(calls().GetPropertyDataSize(driver(), 6, 0, &address, 0, nullptr, nullptr), kIllegal);
}

TEST(Properties, AnswerTheSameWhateverTheDriverArgument) {
  const AudioObjectPropertyAddress address = global(code("dev#"));
  UInt32 size = 0;
  EXPECT_EQ(calls().GetPropertyDataSize(nullptr, kPlugIn, 0, &address, 0, nullptr, &size),
            kAudioHardwareNoError);
  EXPECT_EQ(size, 8U);
}

}  // namespace
}  // namespace ombrix::microphone::testing
