// Starting and stopping I/O, the shared clock and the I/O operations of both devices.
#include "driver_entry_points.h"
#include "driver_globals.h"
#include "frame_ring.h"
#include "ombrix/apple/host_clock.h"

namespace mic = ombrix::microphone;

namespace {

bool any_device_running() {
  for (const mic::DeviceRecord& device : gDevices) {
    if (device.io_client_count.load(std::memory_order_relaxed) != 0) return true;
  }
  return false;
}

}  // namespace

extern "C" {

OSStatus Driver_StartIO(AudioServerPlugInDriverRef, AudioObjectID device_id, UInt32) {
  mic::DeviceRecord* device = mic::device_record(device_id);
  if (device == nullptr) return kAudioHardwareBadObjectError;
  std::lock_guard lock(gStateMutex);
  // Starting one device while the other runs keeps the running clock.
  if (!any_device_running()) gAnchorHostTime.store(mach_absolute_time(), std::memory_order_relaxed);
  const SInt32 previous = device->io_client_count.fetch_add(1, std::memory_order_relaxed);
  if (device->is_input != 0 && previous == 0) mic::ring_clear();
  return kAudioHardwareNoError;
}

OSStatus Driver_StopIO(AudioServerPlugInDriverRef, AudioObjectID device_id, UInt32) {
  mic::DeviceRecord* device = mic::device_record(device_id);
  if (device == nullptr) return kAudioHardwareBadObjectError;
  std::lock_guard lock(gStateMutex);
  if (device->io_client_count.load(std::memory_order_relaxed) == 0) {
    return kAudioHardwareIllegalOperationError;
  }
  device->io_client_count.fetch_sub(1, std::memory_order_relaxed);
  return kAudioHardwareNoError;
}

OSStatus Driver_GetZeroTimeStamp(AudioServerPlugInDriverRef, AudioObjectID device_id, UInt32,
                                 Float64* out_sample_time, UInt64* out_host_time,
                                 UInt64* out_seed) {
  if (mic::device_record(device_id) == nullptr) return kAudioHardwareBadObjectError;
  if (out_sample_time == nullptr || out_host_time == nullptr || out_seed == nullptr) {
    return kAudioHardwareIllegalOperationError;
  }
  const Float64 ticks_per_period =
      gHostTicksPerFrame.load(std::memory_order_relaxed) * mic::kZeroTimeStampPeriod;
  const UInt64 anchor = gAnchorHostTime.load(std::memory_order_relaxed);
  const UInt64 elapsed = mach_absolute_time() - anchor;
  // Before Initialize there is no tick rate; the clock then stays at its anchor.
  const UInt64 periods = ticks_per_period > 0
                             ? static_cast<UInt64>(static_cast<Float64>(elapsed) / ticks_per_period)
                             : 0;
  *out_sample_time = static_cast<Float64>(periods * mic::kZeroTimeStampPeriod);
  *out_host_time = anchor + static_cast<UInt64>(static_cast<Float64>(periods) * ticks_per_period);
  *out_seed = 1;
  return kAudioHardwareNoError;
}

OSStatus Driver_WillDoIOOperation(AudioServerPlugInDriverRef, AudioObjectID device_id, UInt32,
                                  UInt32 operation, Boolean* out_will_do,
                                  Boolean* out_will_do_in_place) {
  const mic::DeviceRecord* device = mic::device_record(device_id);
  if (device == nullptr) return kAudioHardwareBadObjectError;
  if (out_will_do != nullptr) *out_will_do = operation == mic::own_io_operation(*device);
  if (out_will_do_in_place != nullptr) *out_will_do_in_place = true;
  return kAudioHardwareNoError;
}

OSStatus Driver_BeginIOOperation(AudioServerPlugInDriverRef, AudioObjectID device_id, UInt32,
                                 UInt32, UInt32, const AudioServerPlugInIOCycleInfo*) {
  return mic::device_status(device_id);
}

OSStatus Driver_DoIOOperation(AudioServerPlugInDriverRef, AudioObjectID device_id,
                              AudioObjectID stream, UInt32, UInt32 operation, UInt32 frame_count,
                              const AudioServerPlugInIOCycleInfo* cycle, void* main_buffer, void*) {
  const mic::DeviceRecord* device = mic::device_record(device_id);
  if (device == nullptr || stream != device->stream_id) return kAudioHardwareBadObjectError;
  if (cycle == nullptr || main_buffer == nullptr || frame_count == 0 ||
      operation != mic::own_io_operation(*device)) {
    return kAudioHardwareNoError;
  }
  if (device->is_input != 0) {
    mic::ring_read_and_clear(cycle->mInputTime.mSampleTime, frame_count, main_buffer);
  } else if (mic::input_device().io_client_count.load(std::memory_order_relaxed) != 0) {
    // Audio played while nothing records from the microphone is dropped.
    mic::ring_write(cycle->mOutputTime.mSampleTime, frame_count, main_buffer);
  }
  return kAudioHardwareNoError;
}

OSStatus Driver_EndIOOperation(AudioServerPlugInDriverRef, AudioObjectID device_id, UInt32, UInt32,
                               UInt32, const AudioServerPlugInIOCycleInfo*) {
  return mic::device_status(device_id);
}
}
