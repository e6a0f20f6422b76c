#include "driver_globals.h"

namespace mic = ombrix::microphone;

std::atomic<UInt32> gRefCount{0};
AudioServerPlugInHostRef gHost = nullptr;
std::atomic<Float64> gHostTicksPerFrame{0.0};
std::mutex gStateMutex;
mic::DeviceRecord gDevices[2] = {
    {mic::kInputDeviceID, mic::kInputStreamID, CFSTR("Ombrix Microphone"),
     CFSTR("OmbrixMicrophone_Input_UID"), 1, 0},
    {mic::kFeedDeviceID, mic::kFeedStreamID, CFSTR("Ombrix Microphone Feed"),
     CFSTR("OmbrixMicrophone_Feed_UID"), 0, 0},
};
RingFrame gRing[mic::kRingFrames] = {};
std::atomic<UInt64> gAnchorHostTime{0};

namespace ombrix::microphone {

DeviceRecord* device_record(AudioObjectID device) {
  switch (device) {
    case kInputDeviceID:
      return &gDevices[0];
    case kFeedDeviceID:
      return &gDevices[1];
    default:
      return nullptr;
  }
}

DeviceRecord& input_device() {
  return gDevices[0];
}

OSStatus device_status(AudioObjectID device) {
  return device_record(device) != nullptr ? kAudioHardwareNoError : kAudioHardwareBadObjectError;
}

UInt32 own_io_operation(const DeviceRecord& device) {
  return device.is_input != 0 ? kAudioServerPlugInIOOperationReadInput
                              : kAudioServerPlugInIOOperationWriteMix;
}

bool is_this_driver(const void* driver) {
  return driver == &gDriverInterfacePtr;
}

}  // namespace ombrix::microphone
