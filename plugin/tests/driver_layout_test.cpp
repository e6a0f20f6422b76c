// The off-Apple driver types must have the audio server's binary layout, field by field: a host
// fills these structures by offset, so a field out of place is read as another without any error.
// The expected offsets and sizes are those of the 64-bit macOS SDK.
#include <gtest/gtest.h>

#include <cstddef>

#include "ombrix/apple/audio_server_plugin.h"

namespace {

struct Layout {
  const char* name;
  std::size_t actual;
  std::size_t expected;
};

#define OMBRIX_FIELD(type, field, offset)           \
  Layout {                                          \
#type "." #field, offsetof(type, field), offset \
  }
#define OMBRIX_SIZE(type, size)         \
  Layout {                              \
    "sizeof " #type, sizeof(type), size \
  }

TEST(DriverLayout, ValueTypesMatchTheAudioServer) {
  for (const Layout& row : {
           OMBRIX_SIZE(AudioObjectPropertyAddress, 12),
           OMBRIX_FIELD(AudioObjectPropertyAddress, mSelector, 0),
           OMBRIX_FIELD(AudioObjectPropertyAddress, mScope, 4),
           OMBRIX_FIELD(AudioObjectPropertyAddress, mElement, 8),

           OMBRIX_SIZE(AudioValueRange, 16),
           OMBRIX_FIELD(AudioValueRange, mMinimum, 0),
           OMBRIX_FIELD(AudioValueRange, mMaximum, 8),

           OMBRIX_SIZE(AudioStreamBasicDescription, 40),
           OMBRIX_FIELD(AudioStreamBasicDescription, mSampleRate, 0),
           OMBRIX_FIELD(AudioStreamBasicDescription, mFormatID, 8),
           OMBRIX_FIELD(AudioStreamBasicDescription, mFormatFlags, 12),
           OMBRIX_FIELD(AudioStreamBasicDescription, mBytesPerPacket, 16),
           OMBRIX_FIELD(AudioStreamBasicDescription, mFramesPerPacket, 20),
           OMBRIX_FIELD(AudioStreamBasicDescription, mBytesPerFrame, 24),
           OMBRIX_FIELD(AudioStreamBasicDescription, mChannelsPerFrame, 28),
           OMBRIX_FIELD(AudioStreamBasicDescription, mBitsPerChannel, 32),
           OMBRIX_FIELD(AudioStreamBasicDescription, mReserved, 36),

           OMBRIX_SIZE(AudioStreamRangedDescription, 56),
           OMBRIX_FIELD(AudioStreamRangedDescription, mFormat, 0),
           OMBRIX_FIELD(AudioStreamRangedDescription, mSampleRateRange, 40),

           OMBRIX_SIZE(SMPTETime, 24),
           OMBRIX_FIELD(SMPTETime, mSubframes, 0),
           OMBRIX_FIELD(SMPTETime, mSubframeDivisor, 2),
           OMBRIX_FIELD(SMPTETime, mCounter, 4),
           OMBRIX_FIELD(SMPTETime, mType, 8),
           OMBRIX_FIELD(SMPTETime, mFlags, 12),
           OMBRIX_FIELD(SMPTETime, mHours, 16),
           OMBRIX_FIELD(SMPTETime, mMinutes, 18),
           OMBRIX_FIELD(SMPTETime, mSeconds, 20),
           OMBRIX_FIELD(SMPTETime, mFrames, 22),

           OMBRIX_SIZE(AudioTimeStamp, 64),
           OMBRIX_FIELD(AudioTimeStamp, mSampleTime, 0),
           OMBRIX_FIELD(AudioTimeStamp, mHostTime, 8),
           OMBRIX_FIELD(AudioTimeStamp, mRateScalar, 16),
           OMBRIX_FIELD(AudioTimeStamp, mWordClockTime, 24),
           OMBRIX_FIELD(AudioTimeStamp, mSMPTETime, 32),
           OMBRIX_FIELD(AudioTimeStamp, mFlags, 56),
           OMBRIX_FIELD(AudioTimeStamp, mReserved, 60),

           OMBRIX_SIZE(AudioServerPlugInClientInfo, 24),
           OMBRIX_FIELD(AudioServerPlugInClientInfo, mClientID, 0),
           OMBRIX_FIELD(AudioServerPlugInClientInfo, mProcessID, 4),
           OMBRIX_FIELD(AudioServerPlugInClientInfo, mIsNativeEndian, 8),
           OMBRIX_FIELD(AudioServerPlugInClientInfo, mBundleID, 16),

           OMBRIX_SIZE(AudioServerPlugInIOCycleInfo, 224),
           OMBRIX_FIELD(AudioServerPlugInIOCycleInfo, mIOCycleCounter, 0),
           OMBRIX_FIELD(AudioServerPlugInIOCycleInfo, mNominalIOBufferFrameSize, 8),
           OMBRIX_FIELD(AudioServerPlugInIOCycleInfo, mCurrentTime, 16),
           OMBRIX_FIELD(AudioServerPlugInIOCycleInfo, mInputTime, 80),
           OMBRIX_FIELD(AudioServerPlugInIOCycleInfo, mOutputTime, 144),
           OMBRIX_FIELD(AudioServerPlugInIOCycleInfo, mMainHostTicksPerFrame, 208),
           OMBRIX_FIELD(AudioServerPlugInIOCycleInfo, mDeviceHostTicksPerFrame, 216),
       }) {
    EXPECT_EQ(row.actual, row.expected) << row.name;
  }
}

// Function tables are one pointer a slot, in the audio server's slot order.
TEST(DriverLayout, FunctionTablesMatchTheAudioServer) {
  constexpr std::size_t slot = sizeof(void*);
  for (const Layout& row : {
           OMBRIX_SIZE(AudioServerPlugInHostInterface, 5 * slot),
           OMBRIX_FIELD(AudioServerPlugInHostInterface, PropertiesChanged, 0 * slot),
           OMBRIX_FIELD(AudioServerPlugInHostInterface, CopyFromStorage, 1 * slot),
           OMBRIX_FIELD(AudioServerPlugInHostInterface, WriteToStorage, 2 * slot),
           OMBRIX_FIELD(AudioServerPlugInHostInterface, DeleteFromStorage, 3 * slot),
           OMBRIX_FIELD(AudioServerPlugInHostInterface, RequestDeviceConfigurationChange, 4 * slot),

           OMBRIX_SIZE(AudioServerPlugInDriverInterface, 23 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, _reserved, 0 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, QueryInterface, 1 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, AddRef, 2 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, Release, 3 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, Initialize, 4 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, CreateDevice, 5 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, DestroyDevice, 6 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, AddDeviceClient, 7 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, RemoveDeviceClient, 8 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, PerformDeviceConfigurationChange,
                        9 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, AbortDeviceConfigurationChange,
                        10 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, HasProperty, 11 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, IsPropertySettable, 12 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, GetPropertyDataSize, 13 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, GetPropertyData, 14 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, SetPropertyData, 15 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, StartIO, 16 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, StopIO, 17 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, GetZeroTimeStamp, 18 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, WillDoIOOperation, 19 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, BeginIOOperation, 20 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, DoIOOperation, 21 * slot),
           OMBRIX_FIELD(AudioServerPlugInDriverInterface, EndIOOperation, 22 * slot),

           // Interface identifiers are passed by value as sixteen bytes.
           OMBRIX_SIZE(CFUUIDBytes, 16),
       }) {
    EXPECT_EQ(row.actual, row.expected) << row.name;
  }
}

#undef OMBRIX_SIZE
#undef OMBRIX_FIELD

}  // namespace
