// The real-time paths allocate nothing and take no lock, counted by interposing the allocator
// and pthread_mutex_lock for the whole process.
#include <gtest/gtest.h>

#include <array>

#include "driver_host.h"
#include "realtime_interposer.h"

namespace ombrix::microphone::testing {
namespace {

TEST(RealtimeSafety, CountersSeeTheModulesAllocationsAndLocks) {
  driver();
  arm_realtime_counters();
  const OSStatus started = calls().StartIO(driver(), kFeed, 0);  // takes the state mutex
  const RealtimeCounts start_counts = disarm_realtime_counters();
  ASSERT_EQ(started, kAudioHardwareNoError);
  stop_io(kFeed);
  EXPECT_EQ(start_counts.mutex_locks, 1U);

  const CFUUIDBytes unknown = CFUUIDGetUUIDBytes(IUnknownUUID);
  void* queried = nullptr;
  arm_realtime_counters();
  calls().QueryInterface(driver(), unknown, &queried);  // makes and frees a UUID
  const RealtimeCounts query_counts = disarm_realtime_counters();
  calls().Release(driver());
  EXPECT_GE(query_counts.allocations, 2U);
}

TEST(RealtimeSafety, IoCyclesNeitherAllocateNorLock) {
  driver();
  start_io(kMicrophone);
  start_io(kFeed);
  std::array<Frame, 512> feed{};
  std::array<Frame, 512> microphone{};
  for (std::size_t i = 0; i < feed.size(); ++i) feed[i] = make_frame(static_cast<float>(i), 0.5F);
  AudioServerPlugInIOCycleInfo cycle{};
  const AudioServerPlugInDriverInterface& driver_calls = calls();
  const AudioServerPlugInDriverRef ref = driver();
  const AudioObjectPropertyAddress running{kAudioDevicePropertyDeviceIsRunning,
                                           kAudioObjectPropertyScopeGlobal, 0};
  OSStatus failures = 0;

  arm_realtime_counters();
  for (UInt32 n = 0; n < 2000; ++n) {
    cycle.mIOCycleCounter = n;
    cycle.mOutputTime.mSampleTime = n * 512.0 + 1024;
    cycle.mInputTime.mSampleTime = n * 512.0;
    for (const AudioObjectID device : {kMicrophone, kFeed}) {
      const AudioObjectID stream = device == kMicrophone ? kMicrophoneStream : kFeedStream;
      const UInt32 operation = device == kMicrophone ? kAudioServerPlugInIOOperationReadInput
                                                     : kAudioServerPlugInIOOperationWriteMix;
      void* buffer = device == kMicrophone ? microphone.data() : feed.data();
      Float64 sample_time = 0;
      UInt64 host_time = 0;
      UInt64 seed = 0;
      Boolean will_do = 0;
      Boolean in_place = 0;
      UInt32 value = 0;
      UInt32 size = 0;
      failures |= driver_calls.GetZeroTimeStamp(ref, device, 0, &sample_time, &host_time, &seed);
      failures |= driver_calls.WillDoIOOperation(ref, device, 0, operation, &will_do, &in_place);
      failures |= driver_calls.BeginIOOperation(ref, device, 0, operation, 512, &cycle);
      failures |= driver_calls.DoIOOperation(ref, device, stream, 0, operation, 512, &cycle, buffer,
                                             nullptr);
      failures |= driver_calls.EndIOOperation(ref, device, 0, operation, 512, &cycle);
      failures |= driver_calls.GetPropertyData(ref, device, 0, &running, 0, nullptr, sizeof value,
                                               &size, &value);
    }
  }
  const RealtimeCounts counts = disarm_realtime_counters();

  EXPECT_EQ(failures, kAudioHardwareNoError);
  EXPECT_EQ(counts.allocations, 0U);
  EXPECT_EQ(counts.mutex_locks, 0U);
  EXPECT_EQ(microphone[5], make_frame(5.0F, 0.5F)) << "the cycles did move audio";
}

}  // namespace
}  // namespace ombrix::microphone::testing
