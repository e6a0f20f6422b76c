// The property slots of the driver interface, all answered through property_value.
#include <cstring>

#include "driver_entry_points.h"
#include "property_value.h"

using ombrix::microphone::property_value;
using ombrix::microphone::PropertyResult;

extern "C" {

Boolean Driver_HasProperty(AudioServerPlugInDriverRef, AudioObjectID object, pid_t,
                           const AudioObjectPropertyAddress* address) {
  PropertyResult value;
  return property_value(object, address, 0, nullptr, value) == kAudioHardwareNoError;
}

OSStatus Driver_IsPropertySettable(AudioServerPlugInDriverRef, AudioObjectID object, pid_t,
                                   const AudioObjectPropertyAddress* address,
                                   Boolean* out_settable) {
  PropertyResult value;
  const OSStatus status = property_value(object, address, 0, nullptr, value);
  if (status == kAudioHardwareNoError && out_settable != nullptr) *out_settable = false;
  return status;
}

OSStatus Driver_GetPropertyDataSize(AudioServerPlugInDriverRef, AudioObjectID object, pid_t,
                                    const AudioObjectPropertyAddress* address,
                                    UInt32 qualifier_size, const void* qualifier,
                                    UInt32* out_size) {
  if (out_size == nullptr) return kAudioHardwareIllegalOperationError;
  PropertyResult value;
  const OSStatus status = property_value(object, address, qualifier_size, qualifier, value);
  if (status == kAudioHardwareNoError) *out_size = value.data_size;
  return status;
}

OSStatus Driver_GetPropertyData(AudioServerPlugInDriverRef, AudioObjectID object, pid_t,
                                const AudioObjectPropertyAddress* address, UInt32 qualifier_size,
                                const void* qualifier, UInt32 buffer_size, UInt32* out_size,
                                void* out_data) {
  if (out_size == nullptr || out_data == nullptr) return kAudioHardwareIllegalOperationError;
  PropertyResult value;
  const OSStatus status = property_value(object, address, qualifier_size, qualifier, value);
  if (status != kAudioHardwareNoError) return status;
  UInt32 size = value.data_size;
  if (size > buffer_size) {
    if (value.item_size == value.data_size) return kAudioHardwareBadPropertySizeError;
    // An array is cut to the whole items that fit.
    size = buffer_size - buffer_size % value.item_size;
  }
  std::memcpy(out_data, value.data, size);
  *out_size = size;
  return kAudioHardwareNoError;
}

OSStatus Driver_SetPropertyData(AudioServerPlugInDriverRef, AudioObjectID object, pid_t,
                                const AudioObjectPropertyAddress* address, UInt32 qualifier_size,
                                const void* qualifier, UInt32, const void*) {
  PropertyResult value;
  const OSStatus status = property_value(object, address, qualifier_size, qualifier, value);
  return status == kAudioHardwareNoError ? kAudioHardwareUnsupportedOperationError : status;
}
}
