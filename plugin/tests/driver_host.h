// The tests' audio server: loads the built module with dlopen and reaches the driver only through
// its factory and interface table, the way the system audio server does.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver_loader.h"
#include "ombrix/apple/audio_server_plugin.h"

namespace ombrix::microphone::testing {

inline constexpr AudioObjectID kPlugIn = kAudioObjectPlugInObject;
inline constexpr AudioObjectID kMicrophone = 2;
inline constexpr AudioObjectID kMicrophoneStream = 3;
inline constexpr AudioObjectID kFeed = 4;
inline constexpr AudioObjectID kFeedStream = 5;
inline constexpr UInt32 kRingFrames = 49152;
inline constexpr UInt32 kPeriodFrames = 16384;

using audio_driver::Factory;

// The module's factory, resolved once.
Factory factory();

// The driver reference from the factory, queried and initialised once per process.
AudioServerPlugInDriverRef driver();
const AudioServerPlugInDriverInterface& calls();

// Initialize again, after a test changed the host clock's timebase.
void initialize();

// The current reference count, read through AddRef and Release.
ULONG reference_count();

struct PropertyRead {
  OSStatus status;
  UInt32 size;
  std::vector<unsigned char> data;  // the whole buffer handed to the driver
};

PropertyRead read_property(AudioObjectID object, AudioObjectPropertySelector selector,
                           UInt32 buffer_size = 64,
                           AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal,
                           UInt32 qualifier_size = 0, const void* qualifier = nullptr);

template <class T>
T property(AudioObjectID object, AudioObjectPropertySelector selector,
           AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal) {
  const PropertyRead read = read_property(object, selector, sizeof(T), scope);
  EXPECT_EQ(read.status, kAudioHardwareNoError);
  EXPECT_EQ(read.size, sizeof(T));
  T value{};
  std::memcpy(&value, read.data.data(), sizeof(T));
  return value;
}

// One frame: two float samples, handled as their 64-bit pattern so comparisons are bit-exact.
using Frame = UInt64;
Frame make_frame(float left, float right);

OSStatus do_io(AudioObjectID device, AudioObjectID stream, UInt32 operation, Float64 sample_time,
               UInt32 frame_count, void* buffer);
// The microphone's read of `count` frames from `sample_time`.
std::vector<Frame> read_microphone(Float64 sample_time, UInt32 count);
// The feed's write of `frames` at `sample_time`.
void write_feed(Float64 sample_time, const std::vector<Frame>& frames);

void start_io(AudioObjectID device);
void stop_io(AudioObjectID device);

// Stops every device and restores the free-running host clock, so each test starts from idle.
class DriverTest : public ::testing::Test {
 protected:
  void TearDown() override;
};

}  // namespace ombrix::microphone::testing
