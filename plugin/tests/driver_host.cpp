#include "driver_host.h"

#include <cstdlib>
#include <iostream>

#include "driver_loader.h"
#include "ombrix/apple/standin/host_clock_control.h"

namespace ombrix::microphone::testing {
namespace {

const AudioServerPlugInHostInterface kHost{};

const audio_driver::LoadedDriver& loaded() {
  static const audio_driver::LoadedDriver driver = [] {
    audio_driver::LoadedDriver attempt =
        audio_driver::load_driver(OMBRIX_MICROPHONE_MODULE, "OmbrixMicrophone_Create", &kHost);
    if (attempt.driver == nullptr) {
      std::cerr << "cannot load " << OMBRIX_MICROPHONE_MODULE << ": " << attempt.error << '\n';
      std::abort();
    }
    return attempt;
  }();
  return driver;
}

}  // namespace

Factory factory() {
  return loaded().factory;
}

AudioServerPlugInDriverRef driver() {
  return loaded().driver;
}

const AudioServerPlugInDriverInterface& calls() {
  return **driver();
}

void initialize() {
  ASSERT_EQ(calls().Initialize(driver(), &kHost), kAudioHardwareNoError);
}

ULONG reference_count() {
  calls().AddRef(driver());
  return calls().Release(driver());
}

PropertyRead read_property(AudioObjectID object, AudioObjectPropertySelector selector,
                           UInt32 buffer_size, AudioObjectPropertyScope scope,
                           UInt32 qualifier_size, const void* qualifier) {
  const AudioObjectPropertyAddress address{selector, scope, kAudioObjectPropertyElementMain};
  PropertyRead read{0, 0xDEADBEEF,
                    std::vector<unsigned char>(buffer_size == 0 ? 1 : buffer_size, 0xA5)};
  read.status = calls().GetPropertyData(driver(), object, 0, &address, qualifier_size, qualifier,
                                        buffer_size, &read.size, read.data.data());
  return read;
}

Frame make_frame(float left, float right) {
  const float samples[2] = {left, right};
  Frame frame = 0;
  std::memcpy(&frame, samples, sizeof frame);
  return frame;
}

OSStatus do_io(AudioObjectID device, AudioObjectID stream, UInt32 operation, Float64 sample_time,
               UInt32 frame_count, void* buffer) {
  AudioServerPlugInIOCycleInfo cycle{};
  cycle.mNominalIOBufferFrameSize = frame_count;
  cycle.mInputTime.mSampleTime = sample_time;
  cycle.mOutputTime.mSampleTime = sample_time;
  return calls().DoIOOperation(driver(), device, stream, 0, operation, frame_count, &cycle, buffer,
                               nullptr);
}

std::vector<Frame> read_microphone(Float64 sample_time, UInt32 count) {
  std::vector<Frame> frames(count, make_frame(-1.0F, -1.0F));
  EXPECT_EQ(do_io(kMicrophone, kMicrophoneStream, kAudioServerPlugInIOOperationReadInput,
                  sample_time, count, frames.data()),
            kAudioHardwareNoError);
  return frames;
}

void write_feed(Float64 sample_time, const std::vector<Frame>& frames) {
  std::vector<Frame> buffer = frames;
  EXPECT_EQ(do_io(kFeed, kFeedStream, kAudioServerPlugInIOOperationWriteMix, sample_time,
                  static_cast<UInt32>(buffer.size()), buffer.data()),
            kAudioHardwareNoError);
}

void start_io(AudioObjectID device) {
  ASSERT_EQ(calls().StartIO(driver(), device, 0), kAudioHardwareNoError);
}

void stop_io(AudioObjectID device) {
  ASSERT_EQ(calls().StopIO(driver(), device, 0), kAudioHardwareNoError);
}

void DriverTest::TearDown() {
  for (const AudioObjectID device : {kMicrophone, kFeed}) {
    while (calls().StopIO(driver(), device, 0) == kAudioHardwareNoError) {
    }
  }
  ombrix_host_clock_use_real();
  ombrix_host_clock_set_timebase(1, 1);
  initialize();
}

}  // namespace ombrix::microphone::testing
