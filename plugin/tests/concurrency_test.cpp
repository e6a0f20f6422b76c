// The two I/O threads share the ring without a lock while control threads start and stop the
// devices: run under ThreadSanitizer, and every frame read must be whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "driver_host.h"

namespace ombrix::microphone::testing {
namespace {

constexpr UInt32 kCycleFrames = 512;

// The right sample is the complement of the left one, so a frame assembled from two different
// writes cannot pass for a whole one.
Frame checked_frame(UInt32 left) {
  return (UInt64{~left} << 32) | left;
}
bool is_whole(Frame frame) {
  return frame == 0 || static_cast<UInt32>(frame >> 32) == ~static_cast<UInt32>(frame);
}

TEST(Concurrency, ReaderWriterAndControlThreadsNeverTearAFrame) {
  driver();  // load before the threads start
  start_io(kMicrophone);
  start_io(kFeed);

  std::atomic<bool> stop{false};
  std::atomic<UInt64> torn{0};
  std::atomic<UInt64> heard{0};

  std::thread writer([&] {
    std::vector<Frame> buffer(kCycleFrames);
    for (UInt32 cycle = 0; !stop.load(); ++cycle) {
      for (UInt32 i = 0; i < kCycleFrames; ++i) buffer[i] = checked_frame(cycle * kCycleFrames + i);
      // Two cycles per call now and then, so chunks wrap the ring at varying places.
      const UInt32 frames = cycle % 7 == 0 ? kCycleFrames - 3 : kCycleFrames;
      do_io(kFeed, kFeedStream, kAudioServerPlugInIOOperationWriteMix,
            static_cast<Float64>(cycle) * frames, frames, buffer.data());
    }
  });
  std::thread reader([&] {
    std::vector<Frame> buffer(kCycleFrames);
    for (UInt32 cycle = 0; !stop.load(); ++cycle) {
      do_io(kMicrophone, kMicrophoneStream, kAudioServerPlugInIOOperationReadInput,
            static_cast<Float64>(cycle) * 509, kCycleFrames, buffer.data());
      for (const Frame frame : buffer) {
        if (!is_whole(frame)) torn.fetch_add(1);
        if (frame != 0) heard.fetch_add(1, std::memory_order_relaxed);
      }
      Float64 sample_time = 0;
      UInt64 host_time = 0;
      UInt64 seed = 0;
      calls().GetZeroTimeStamp(driver(), kMicrophone, 0, &sample_time, &host_time, &seed);
    }
  });
  std::thread control([&] {
    while (!stop.load()) {
      // The feed's start and stop race the I/O threads; the microphone's restart clears the ring
      // under them.
      calls().StartIO(driver(), kFeed, 0);
      calls().StopIO(driver(), kMicrophone, 0);
      calls().StartIO(driver(), kMicrophone, 0);
      calls().StopIO(driver(), kFeed, 0);
      UInt32 running = 0;
      UInt32 size = 0;
      const AudioObjectPropertyAddress address{kAudioDevicePropertyDeviceIsRunning,
                                               kAudioObjectPropertyScopeGlobal, 0};
      calls().GetPropertyData(driver(), kFeed, 0, &address, 0, nullptr, sizeof running, &size,
                              &running);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });

  std::this_thread::sleep_for(std::chrono::seconds(3));
  stop.store(true);
  writer.join();
  reader.join();
  control.join();

  EXPECT_EQ(torn.load(), 0U);
  EXPECT_GT(heard.load(), 0U) << "the reader must have met the writer's frames";
  stop_io(kMicrophone);
  stop_io(kFeed);
}

}  // namespace
}  // namespace ombrix::microphone::testing
