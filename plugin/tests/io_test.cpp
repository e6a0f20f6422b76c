// Starting and stopping I/O and the I/O operations of both devices on the shared ring.
#include <gtest/gtest.h>

#include <limits>

#include "driver_host.h"

namespace ombrix::microphone::testing {
namespace {

// Frames that name their own sample time, so a frame out of place is seen at once.
std::vector<Frame> numbered_frames(Float64 first_sample_time, UInt32 count, float tag = 1.0F) {
  std::vector<Frame> frames(count);
  for (UInt32 i = 0; i < count; ++i) {
    frames[i] = make_frame(static_cast<float>(first_sample_time + i), tag);
  }
  return frames;
}

std::vector<Frame> silence(UInt32 count) {
  return std::vector<Frame>(count, 0);
}

UInt32 is_running(AudioObjectID device) {
  return property<UInt32>(device, kAudioDevicePropertyDeviceIsRunning);
}

using IoTest = DriverTest;

TEST_F(IoTest, CountsStartsAndStopsPerDevice) {
  start_io(kMicrophone);
  start_io(kMicrophone);
  EXPECT_EQ(is_running(kMicrophone), 1U);
  EXPECT_EQ(is_running(kFeed), 0U);
  stop_io(kMicrophone);
  EXPECT_EQ(is_running(kMicrophone), 1U) << "two starts, one stop";
  stop_io(kMicrophone);
  EXPECT_EQ(is_running(kMicrophone), 0U);
  EXPECT_EQ(calls().StopIO(driver(), kMicrophone, 0), kAudioHardwareIllegalOperationError);
  EXPECT_EQ(calls().StopIO(driver(), kFeed, 0), kAudioHardwareIllegalOperationError);
  EXPECT_EQ(is_running(kMicrophone), 0U);

  start_io(kFeed);
  EXPECT_EQ(is_running(kFeed), 1U);
  EXPECT_EQ(is_running(kMicrophone), 0U);
}

TEST_F(IoTest, EveryEntryPointRefusesObjectsThatAreNotDevices) {
  AudioServerPlugInIOCycleInfo cycle{};
  Frame buffer[4] = {};
  for (const AudioObjectID object : {kAudioObjectUnknown, kPlugIn, kMicrophoneStream, 5U, 6U}) {
    SCOPED_TRACE(object);
    EXPECT_EQ(calls().StartIO(driver(), object, 0), kAudioHardwareBadObjectError);
    EXPECT_EQ(calls().StopIO(driver(), object, 0), kAudioHardwareBadObjectError);
    Boolean will_do = 7;
    EXPECT_EQ(calls().WillDoIOOperation(driver(), object, 0, kAudioServerPlugInIOOperationReadInput,
                                        &will_do, nullptr),
              kAudioHardwareBadObjectError);
    EXPECT_EQ(will_do, 7);
    EXPECT_EQ(calls().BeginIOOperation(driver(), object, 0, kAudioServerPlugInIOOperationReadInput,
                                       4, &cycle),
              kAudioHardwareBadObjectError);
    EXPECT_EQ(calls().EndIOOperation(driver(), object, 0, kAudioServerPlugInIOOperationReadInput, 4,
                                     &cycle),
              kAudioHardwareBadObjectError);
    EXPECT_EQ(
        calls().DoIOOperation(driver(), object, kMicrophoneStream, 0,
                              kAudioServerPlugInIOOperationReadInput, 4, &cycle, buffer, nullptr),
        kAudioHardwareBadObjectError);
  }
  EXPECT_EQ(is_running(kMicrophone), 0U);
  EXPECT_EQ(is_running(kFeed), 0U);
}

TEST_F(IoTest, EachDeviceDoesOnlyItsOwnOperationInPlace) {
  const UInt32 operations[] = {
      kAudioServerPlugInIOOperationThread,       kAudioServerPlugInIOOperationCycle,
      kAudioServerPlugInIOOperationReadInput,    kAudioServerPlugInIOOperationConvertInput,
      kAudioServerPlugInIOOperationProcessInput, kAudioServerPlugInIOOperationProcessOutput,
      kAudioServerPlugInIOOperationMixOutput,    kAudioServerPlugInIOOperationProcessMix,
      kAudioServerPlugInIOOperationConvertMix,   kAudioServerPlugInIOOperationWriteMix,
  };
  for (const UInt32 operation : operations) {
    for (const AudioObjectID device : {kMicrophone, kFeed}) {
      const UInt32 own = device == kMicrophone ? kAudioServerPlugInIOOperationReadInput
                                               : kAudioServerPlugInIOOperationWriteMix;
      Boolean will_do = 7;
      Boolean in_place = 7;
      EXPECT_EQ(calls().WillDoIOOperation(driver(), device, 0, operation, &will_do, &in_place),
                kAudioHardwareNoError);
      EXPECT_EQ(will_do, operation == own) << device << " " << operation;
      EXPECT_EQ(in_place, 1);
      EXPECT_EQ(calls().WillDoIOOperation(driver(), device, 0, operation, nullptr, nullptr),
                kAudioHardwareNoError);
      EXPECT_EQ(calls().BeginIOOperation(driver(), device, 0, operation, 512, nullptr),
                kAudioHardwareNoError);
      EXPECT_EQ(calls().EndIOOperation(driver(), device, 0, operation, 512, nullptr),
                kAudioHardwareNoError);
    }
  }
}

TEST_F(IoTest, ReadAcrossTheRingsEndCopiesBothChunksAndClearsExactlyThem) {
  start_io(kMicrophone);
  // Fill sample times 48900 … 49611 (ring positions 48900 … 49151 and 0 … 459).
  write_feed(48900, numbered_frames(48900, 712));

  const std::vector<Frame> read = read_microphone(49000, 512);
  EXPECT_EQ(read, numbered_frames(49000, 512)) << "152 frames from the end, 360 from the start";

  EXPECT_EQ(read_microphone(49000, 512), silence(512)) << "what was read is cleared";
  EXPECT_EQ(read_microphone(48900, 100), numbered_frames(48900, 100)) << "before: untouched";
  EXPECT_EQ(read_microphone(49512, 100), numbered_frames(49512, 100)) << "after: untouched";
}

TEST_F(IoTest, RingPositionIsTheSampleTimeModuloTheRing) {
  start_io(kMicrophone);
  struct Case {
    Float64 written_at;
    Float64 read_at;
    UInt32 count;
  };
  const Case cases[] = {
      {0, kRingFrames, 8},
      {1000, 1000 + 5.0 * kRingFrames, 1},
      {kRingFrames - 3, 2.0 * kRingFrames - 3, 7},  // odd chunks either side of the end
      {kRingFrames - 4, 2.0 * kRingFrames - 4, 9},
      {123.75, 123, 3},                // fractions are truncated
      {-512, kRingFrames - 512, 8},    // before the anchor: the ring's end
      {-4, 4.0 * kRingFrames - 4, 8},  // and across its end
      // Beyond 2^63 sample times are still unsigned 64-bit frame counts: 2^63 lies at 32768,
      // and the last double below 2^64, 2^64 - 2048, at 16384 - 2048.
      {9223372036854775808.0, 32768, 8},
      {18446744073709549568.0, 14336, 8},
  };
  for (const Case& c : cases) {
    write_feed(c.written_at, numbered_frames(c.read_at, c.count));
    EXPECT_EQ(read_microphone(c.read_at, c.count), numbered_frames(c.read_at, c.count))
        << c.written_at;
    EXPECT_EQ(read_microphone(c.read_at - 1, c.count + 2), silence(c.count + 2))
        << "exactly those frames were written, and read once";
  }
}

TEST_F(IoTest, TimesWithoutARingPositionReadSilenceAndWriteNothing) {
  start_io(kMicrophone);
  const std::vector<Frame> recorded = numbered_frames(0, 16);
  const Float64 nowhere[] = {
      std::numeric_limits<Float64>::quiet_NaN(),
      std::numeric_limits<Float64>::infinity(),
      -std::numeric_limits<Float64>::infinity(),
      18446744073709551616.0,  // 2^64
      1e300,
      -9223372036854775808.0,  // -2^63
  };
  for (const Float64 sample_time : nowhere) {
    write_feed(0, recorded);
    write_feed(sample_time, numbered_frames(0, 16, 5.0F));
    EXPECT_EQ(read_microphone(sample_time, 16), silence(16)) << sample_time;
    EXPECT_EQ(read_microphone(0, 16), recorded) << sample_time << ": the ring is unchanged";
  }
}

TEST_F(IoTest, ReadsAtTheInputTimeAndWritesAtTheOutputTime) {
  start_io(kMicrophone);
  AudioServerPlugInIOCycleInfo cycle{};
  cycle.mCurrentTime.mSampleTime = 1000;
  cycle.mInputTime.mSampleTime = 2000;
  cycle.mOutputTime.mSampleTime = 3000;

  std::vector<Frame> played = numbered_frames(3000, 8);
  EXPECT_EQ(
      calls().DoIOOperation(driver(), kFeed, kFeedStream, 0, kAudioServerPlugInIOOperationWriteMix,
                            8, &cycle, played.data(), nullptr),
      kAudioHardwareNoError);
  EXPECT_EQ(read_microphone(3000, 8), numbered_frames(3000, 8));

  write_feed(2000, numbered_frames(2000, 8));
  std::vector<Frame> heard(8);
  EXPECT_EQ(calls().DoIOOperation(driver(), kMicrophone, kMicrophoneStream, 0,
                                  kAudioServerPlugInIOOperationReadInput, 8, &cycle, heard.data(),
                                  nullptr),
            kAudioHardwareNoError);
  EXPECT_EQ(heard, numbered_frames(2000, 8));
}

TEST_F(IoTest, StartingTheMicrophoneFromIdleClearsTheRing) {
  start_io(kMicrophone);
  write_feed(2048, numbered_frames(2048, 64));
  start_io(kMicrophone);
  start_io(kFeed);
  EXPECT_EQ(read_microphone(2048, 32), numbered_frames(2048, 32))
      << "a second start and the feed's start keep the ring";

  stop_io(kMicrophone);
  stop_io(kMicrophone);
  EXPECT_EQ(read_microphone(2080, 16), numbered_frames(2080, 16)) << "stopping keeps the ring";
  start_io(kMicrophone);
  EXPECT_EQ(read_microphone(2096, 16), silence(16));
}

TEST_F(IoTest, FeedIsDroppedWhileTheMicrophoneIsIdle) {
  start_io(kFeed);
  write_feed(512, numbered_frames(512, 512, 2.0F));
  // The microphone's read needs no start, so the ring can be inspected while it is idle.
  EXPECT_EQ(read_microphone(512, 512), silence(512));

  start_io(kMicrophone);
  write_feed(1024, numbered_frames(1024, 64, 3.0F));
  stop_io(kMicrophone);
  write_feed(1024, numbered_frames(1024, 64, 4.0F));
  EXPECT_EQ(read_microphone(1024, 64), numbered_frames(1024, 64, 3.0F));
}

TEST_F(IoTest, OperationsThatCopyNothing) {
  start_io(kMicrophone);
  start_io(kFeed);
  write_feed(0, numbered_frames(0, 16));

  std::vector<Frame> buffer = numbered_frames(0, 16, 9.0F);
  const std::vector<Frame> untouched = buffer;
  const AudioServerPlugInIOCycleInfo cycle{};
  constexpr UInt32 kRead = kAudioServerPlugInIOOperationReadInput;
  constexpr UInt32 kWrite = kAudioServerPlugInIOOperationWriteMix;
  struct Case {
    const char* name;
    AudioObjectID device;
    AudioObjectID stream;
    UInt32 operation;
    UInt32 frames;
    const AudioServerPlugInIOCycleInfo* cycle;
    bool with_buffer;
    OSStatus status;
  };
  const Case cases[] = {
      {"microphone, feed's stream", kMicrophone, kFeedStream, kRead, 16, &cycle, true,
       kAudioHardwareBadObjectError},
      {"feed, microphone's stream", kFeed, kMicrophoneStream, kWrite, 16, &cycle, true,
       kAudioHardwareBadObjectError},
      {"microphone writing", kMicrophone, kMicrophoneStream, kWrite, 16, &cycle, true, 0},
      {"feed reading", kFeed, kFeedStream, kRead, 16, &cycle, true, 0},
      {"microphone, 0 frames", kMicrophone, kMicrophoneStream, kRead, 0, &cycle, true, 0},
      {"feed, 0 frames", kFeed, kFeedStream, kWrite, 0, &cycle, true, 0},
      {"microphone, no cycle", kMicrophone, kMicrophoneStream, kRead, 16, nullptr, true, 0},
      {"feed, no cycle", kFeed, kFeedStream, kWrite, 16, nullptr, true, 0},
      {"microphone, no buffer", kMicrophone, kMicrophoneStream, kRead, 16, &cycle, false, 0},
      {"feed, no buffer", kFeed, kFeedStream, kWrite, 16, &cycle, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(calls().DoIOOperation(driver(), c.device, c.stream, 0, c.operation, c.frames, c.cycle,
                                    c.with_buffer ? buffer.data() : nullptr, nullptr),
              c.status)
        << c.name;
    EXPECT_EQ(buffer, untouched) << c.name;
  }
  EXPECT_EQ(read_microphone(0, 16), numbered_frames(0, 16)) << "the ring is unchanged";
}

}  // namespace
}  // namespace ombrix::microphone::testing
