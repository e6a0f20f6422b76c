// The shared clock: zero time stamps on a host clock the test drives, and when it is anchored.
#include <gtest/gtest.h>

#include "driver_host.h"
#include "ombrix/apple/standin/host_clock_control.h"

namespace ombrix::microphone::testing {
namespace {

struct ZeroTimeStamp {
  Float64 sample_time;
  UInt64 host_time;
  UInt64 seed;
  bool operator==(const ZeroTimeStamp&) const = default;
};

ZeroTimeStamp zero_time_stamp(AudioObjectID device) {
  ZeroTimeStamp stamp{-1, 0, 0};
  EXPECT_EQ(calls().GetZeroTimeStamp(driver(), device, 0, &stamp.sample_time, &stamp.host_time,
                                     &stamp.seed),
            kAudioHardwareNoError);
  return stamp;
}

class ClockTest : public DriverTest {
 protected:
  // A timebase of 125/3 makes 500 ticks a frame, so one period is exactly 8,192,000 ticks.
  static constexpr UInt64 kTicksPerPeriod = 500 * 16384;
  static constexpr UInt64 kAnchor = 1'000'000'000'000;

  void SetUp() override {
    ombrix_host_clock_set_timebase(125, 3);
    initialize();
    ombrix_host_clock_set_manual(kAnchor);
  }
};

TEST_F(ClockTest, StepsOncePerPeriodFromTheAnchor) {
  start_io(kMicrophone);
  struct Case {
    UInt64 ticks_after_anchor;
    UInt64 periods;
  };
  const Case cases[] = {
      {0, 0},
      {1, 0},
      {kTicksPerPeriod - 1, 0},
      {kTicksPerPeriod, 1},
      {kTicksPerPeriod + 1, 1},
      {2 * kTicksPerPeriod - 1, 1},
      {2 * kTicksPerPeriod, 2},
      {1000 * kTicksPerPeriod + 12345, 1000},
  };
  for (const Case& c : cases) {
    ombrix_host_clock_set_manual(kAnchor + c.ticks_after_anchor);
    const ZeroTimeStamp expected{static_cast<Float64>(c.periods * 16384),
                                 kAnchor + c.periods * kTicksPerPeriod, 1};
    EXPECT_EQ(zero_time_stamp(kMicrophone), expected) << c.ticks_after_anchor;
    EXPECT_EQ(zero_time_stamp(kFeed), expected) << "both devices share one clock";
  }
}

TEST_F(ClockTest, TruncatesFractionalPeriodsOfTheHostClock) {
  // At 1/1 a frame is 20833.33… ticks and a period 341,333,333.33… ticks.
  ombrix_host_clock_set_timebase(1, 1);
  initialize();
  start_io(kFeed);
  ombrix_host_clock_set_manual(kAnchor + 341'333'333);
  EXPECT_EQ(zero_time_stamp(kFeed).sample_time, 0.0);
  ombrix_host_clock_set_manual(kAnchor + 341'333'334);
  EXPECT_EQ(zero_time_stamp(kFeed), (ZeroTimeStamp{16384.0, kAnchor + 341'333'333, 1}));
  ombrix_host_clock_set_manual(kAnchor + 682'666'667);
  EXPECT_EQ(zero_time_stamp(kFeed), (ZeroTimeStamp{2 * 16384.0, kAnchor + 682'666'666, 1}));
}

TEST_F(ClockTest, AnchorsOnlyWhenBothDevicesWereIdle) {
  start_io(kFeed);  // anchors at kAnchor
  ombrix_host_clock_set_manual(kAnchor + kTicksPerPeriod / 2);
  start_io(kMicrophone);  // the feed runs: the clock keeps its anchor
  ombrix_host_clock_set_manual(kAnchor + kTicksPerPeriod);
  EXPECT_EQ(zero_time_stamp(kMicrophone), (ZeroTimeStamp{16384.0, kAnchor + kTicksPerPeriod, 1}));

  stop_io(kFeed);
  stop_io(kMicrophone);
  ombrix_host_clock_set_manual(kAnchor + 7 * kTicksPerPeriod + 3);
  EXPECT_EQ(zero_time_stamp(kMicrophone).host_time, kAnchor + 7 * kTicksPerPeriod)
      << "stopping never moves the anchor";

  start_io(kMicrophone);  // both were idle: re-anchored here
  EXPECT_EQ(zero_time_stamp(kFeed), (ZeroTimeStamp{0.0, kAnchor + 7 * kTicksPerPeriod + 3, 1}));
}

TEST_F(ClockTest, WithoutATickRateTheClockStaysAtItsAnchor) {
  ombrix_host_clock_set_timebase(1, 0);  // no ticks a frame: every time lies in period 0
  initialize();
  start_io(kMicrophone);
  for (const UInt64 later : {UInt64{0}, UInt64{1}, kTicksPerPeriod * 1000}) {
    ombrix_host_clock_set_manual(kAnchor + later);
    EXPECT_EQ(zero_time_stamp(kMicrophone), (ZeroTimeStamp{0.0, kAnchor, 1})) << later;
  }
}

TEST_F(ClockTest, RefusesObjectsThatAreNotDevices) {
  for (const AudioObjectID object : {kAudioObjectUnknown, kPlugIn, kMicrophoneStream, 6U}) {
    Float64 sample_time = -1;
    UInt64 host_time = 5;
    UInt64 seed = 5;
    EXPECT_EQ(calls().GetZeroTimeStamp(driver(), object, 0, &sample_time, &host_time, &seed),
              kAudioHardwareBadObjectError);
    EXPECT_EQ(sample_time, -1);
  }
}

TEST_F(ClockTest, RefusesNullOutPointersAndWritesNothing) {
  start_io(kMicrophone);
  struct Case {
    const char* name;
    bool sample_time, host_time, seed;
  };
  for (const Case& c :
       {Case{"no sample time", false, true, true}, Case{"no host time", true, false, true},
        Case{"no seed", true, true, false}, Case{"none", false, false, false}}) {
    ZeroTimeStamp stamp{-1, 5, 5};
    EXPECT_EQ(calls().GetZeroTimeStamp(
                  driver(), kMicrophone, 0, c.sample_time ? &stamp.sample_time : nullptr,
                  c.host_time ? &stamp.host_time : nullptr, c.seed ? &stamp.seed : nullptr),
              kAudioHardwareIllegalOperationError)
        << c.name;
    EXPECT_EQ(stamp, (ZeroTimeStamp{-1, 5, 5})) << c.name;
  }
}

}  // namespace
}  // namespace ombrix::microphone::testing
