// The simulated system as any client sees it, beyond the calls the tool makes.
#include "simulated_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ombrix::audio_sim {
namespace {

constexpr AudioObjectPropertySelector kUnknownSelector = ombrix::apple::four_char_code("zzzz");

SimulatedSystem make_system() {
  std::string error;
  auto state = parse_state(R"({"defaultInput":5,
    "devices":[{"id":5,"uid":"mic","name":"Mic"},{"id":6,"uid":"out","input":false}],
    "processes":[{"id":10,"pid":1},{"id":11,"pid":2},{"id":12,"pid":3}]})",
                           error);
  EXPECT_TRUE(state) << error;
  return SimulatedSystem(std::move(*state), "");
}

AudioObjectPropertyAddress address(AudioObjectPropertySelector selector) {
  return {selector, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMain};
}

TEST(SimulatedSystem, ReadsAnswerStatusAndSizeLikeTheHardwareLayer) {
  const SimulatedSystem system = make_system();
  const struct {
    const char* what;
    AudioObjectID object;
    AudioObjectPropertySelector selector;
    UInt32 buffer_size;
    OSStatus status;
    UInt32 size_after;
  } cases[] = {
      {"single value", kAudioObjectSystemObject, kAudioHardwarePropertyDefaultInputDevice, 8, noErr,
       4},
      {"single value, short buffer", kAudioObjectSystemObject,
       kAudioHardwarePropertyDefaultInputDevice, 3, kAudioHardwareBadPropertySizeError, 3},
      {"list, whole", kAudioObjectSystemObject, kAudioHardwarePropertyProcessObjectList, 12, noErr,
       12},
      {"list cut to whole items", kAudioObjectSystemObject, kAudioHardwarePropertyProcessObjectList,
       11, noErr, 8},
      {"string", 5, kAudioObjectPropertyName, 8, noErr, 8},
      {"unknown selector", 5, kUnknownSelector, 8, kAudioHardwareUnknownPropertyError, 8},
      {"process selector of a device", 5, kAudioProcessPropertyPID, 8,
       kAudioHardwareUnknownPropertyError, 8},
      {"unknown object", 7, kAudioObjectPropertyName, 8, kAudioHardwareBadObjectError, 8},
  };
  for (const auto& c : cases) {
    const auto where = address(c.selector);
    alignas(8) unsigned char buffer[16] = {};
    UInt32 size = c.buffer_size;
    EXPECT_EQ(system.get(c.object, &where, 0, nullptr, &size, buffer), c.status) << c.what;
    EXPECT_EQ(size, c.size_after) << c.what;
    if (c.status == noErr && c.selector == kAudioObjectPropertyName) {
      CFStringRef name = nullptr;
      std::memcpy(&name, buffer, sizeof name);
      ASSERT_NE(name, nullptr);
      char text[8] = {};
      EXPECT_TRUE(CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8));
      EXPECT_STREQ(text, "Mic");
      CFRelease(name);
    }
  }
  const auto where = address(kAudioHardwarePropertyDefaultInputDevice);
  UInt32 size = 4;
  EXPECT_EQ(system.get(kAudioObjectSystemObject, &where, 0, nullptr, &size, nullptr),
            kAudioHardwareIllegalOperationError);
  EXPECT_EQ(system.get(kAudioObjectSystemObject, nullptr, 0, nullptr, &size, &size),
            kAudioHardwareIllegalOperationError);
  EXPECT_EQ(system.get_size(kAudioObjectSystemObject, &where, 0, nullptr, nullptr),
            kAudioHardwareIllegalOperationError);
}

TEST(SimulatedSystem, SettingTheDefaultInputChecksTheDevice) {
  SimulatedSystem system = make_system();
  const auto default_input = address(kAudioHardwarePropertyDefaultInputDevice);
  const struct {
    const char* what;
    AudioObjectID object;
    AudioObjectPropertySelector selector;
    AudioObjectID device;
    UInt32 size;
    OSStatus status;
  } cases[] = {
      {"wrong size", kAudioObjectSystemObject, kAudioHardwarePropertyDefaultInputDevice, 5, 8,
       kAudioHardwareBadPropertySizeError},
      {"not a device", kAudioObjectSystemObject, kAudioHardwarePropertyDefaultInputDevice, 10, 4,
       kAudioHardwareBadDeviceError},
      {"device without input", kAudioObjectSystemObject, kAudioHardwarePropertyDefaultInputDevice,
       6, 4, kAudioHardwareIllegalOperationError},
      {"read-only property", 5, kAudioObjectPropertyName, 5, 4,
       kAudioHardwareIllegalOperationError},
      {"unknown property", kAudioObjectSystemObject, kUnknownSelector, 5, 4,
       kAudioHardwareUnknownPropertyError},
  };
  for (const auto& c : cases) {
    const auto where = address(c.selector);
    AudioObjectID data[2] = {c.device, c.device};
    EXPECT_EQ(system.set(c.object, &where, 0, nullptr, c.size, data), c.status) << c.what;
    AudioObjectID current = 0;
    UInt32 size = sizeof current;
    ASSERT_EQ(system.get(kAudioObjectSystemObject, &default_input, 0, nullptr, &size, &current),
              noErr);
    EXPECT_EQ(current, 5u) << c.what;
  }
}

}  // namespace
}  // namespace ombrix::audio_sim
