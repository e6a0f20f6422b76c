// Audio played into the feed comes out of the microphone, as the audio server would move it.
#include <gtest/gtest.h>

#include <cmath>

#include "driver_host.h"

namespace ombrix::microphone::testing {
namespace {

constexpr UInt32 kCycleFrames = 512;

Frame sine_frame(UInt64 sample_time) {
  const double phase = 2.0 * M_PI * 440.0 * static_cast<double>(sample_time) / 48000.0;
  const auto left = static_cast<float>(std::sin(phase));
  return make_frame(left, -left);
}

std::vector<Frame> sine_cycle(UInt64 first_sample_time) {
  std::vector<Frame> frames(kCycleFrames);
  for (UInt32 i = 0; i < kCycleFrames; ++i) frames[i] = sine_frame(first_sample_time + i);
  return frames;
}

using EndToEndTest = DriverTest;

TEST_F(EndToEndTest, SineWaveComesOutBitExactThenSilenceNeverARepeat) {
  start_io(kMicrophone);
  start_io(kFeed);
  // The feed writes each cycle ahead of the microphone reading it, as output and input times of
  // one clock do; 240 cycles go round the ring more than twice.
  constexpr UInt64 kFeedCycles = 240;
  constexpr UInt64 kLag = 3;
  for (UInt64 cycle = 0; cycle < kFeedCycles + kLag; ++cycle) {
    if (cycle < kFeedCycles)
      write_feed(static_cast<Float64>(cycle * kCycleFrames), sine_cycle(cycle * kCycleFrames));
    if (cycle < kLag) continue;
    const UInt64 read_at = (cycle - kLag) * kCycleFrames;
    const std::vector<Frame> heard = read_microphone(static_cast<Float64>(read_at), kCycleFrames);
    ASSERT_EQ(heard, sine_cycle(read_at)) << "cycle read at " << read_at;
  }

  // The feed has stopped: the microphone goes on over two whole laps of the ring and hears
  // nothing, not the frames it already played.
  const std::vector<Frame> silence(kCycleFrames, 0);
  for (UInt64 read_at = kFeedCycles * kCycleFrames;
       read_at < kFeedCycles * kCycleFrames + 2 * kRingFrames; read_at += kCycleFrames) {
    ASSERT_EQ(read_microphone(static_cast<Float64>(read_at), kCycleFrames), silence) << read_at;
  }
}

TEST_F(EndToEndTest, NothingPlayedWhileTheMicrophoneIsIdleIsHeardLater) {
  start_io(kFeed);
  for (UInt64 cycle = 0; cycle < 8; ++cycle) {
    write_feed(static_cast<Float64>(cycle * kCycleFrames), sine_cycle(cycle * kCycleFrames));
  }
  start_io(kMicrophone);
  const std::vector<Frame> silence(kCycleFrames, 0);
  for (UInt64 cycle = 0; cycle < 8; ++cycle) {
    EXPECT_EQ(read_microphone(static_cast<Float64>(cycle * kCycleFrames), kCycleFrames), silence);
  }
  // Once it records, the feed's next cycle is heard.
  write_feed(8 * kCycleFrames, sine_cycle(8 * kCycleFrames));
  EXPECT_EQ(read_microphone(8 * kCycleFrames, kCycleFrames), sine_cycle(8 * kCycleFrames));
}

}  // namespace
}  // namespace ombrix::microphone::testing
