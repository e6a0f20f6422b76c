// The plug-in's whole state: fixed constants, the two device records, the frame ring, the clock
// anchor and the reference count. Everything is static; nothing is ever allocated.
#pragma once

#include <atomic>
#include <mutex>

#include "ombrix/apple/audio_server_plugin.h"

namespace ombrix::microphone {

inline constexpr Float64 kSampleRate = 48000.0;
inline constexpr UInt32 kBytesPerFrame = 8;  // two interleaved 32-bit float samples
inline constexpr UInt32 kZeroTimeStampPeriod = 16384;
inline constexpr UInt32 kRingFrames = 3 * kZeroTimeStampPeriod;

inline constexpr AudioObjectID kInputDeviceID = 2;
inline constexpr AudioObjectID kInputStreamID = 3;
inline constexpr AudioObjectID kFeedDeviceID = 4;
inline constexpr AudioObjectID kFeedStreamID = 5;

struct DeviceRecord {
  AudioObjectID object_id;
  AudioObjectID stream_id;
  CFStringRef name;
  CFStringRef uid;
  UInt8 is_input;
  std::atomic<SInt32> io_client_count;
};

// The record of device 2 or 4, else null.
DeviceRecord* device_record(AudioObjectID device);
DeviceRecord& input_device();

// 0 for device 2 or 4, else '!obj'.
OSStatus device_status(AudioObjectID device);

// The one I/O operation a device does: the microphone reads, the feed writes.
UInt32 own_io_operation(const DeviceRecord& device);

bool is_this_driver(const void* driver);

}  // namespace ombrix::microphone

// One frame per element, so that the two I/O threads share frames without a lock or a torn frame.
using RingFrame = std::atomic<UInt64>;
static_assert(RingFrame::is_always_lock_free);
static_assert(sizeof(RingFrame) == ombrix::microphone::kBytesPerFrame);

extern AudioServerPlugInDriverInterface gDriverInterface;
extern AudioServerPlugInDriverInterface* gDriverInterfacePtr;
extern std::atomic<UInt32> gRefCount;
extern AudioServerPlugInHostRef gHost;
extern std::atomic<Float64> gHostTicksPerFrame;
extern std::mutex gStateMutex;
extern ombrix::microphone::DeviceRecord gDevices[2];
extern RingFrame gRing[ombrix::microphone::kRingFrames];
extern std::atomic<UInt64> gAnchorHostTime;
