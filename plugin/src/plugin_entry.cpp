// Factory, reference counting, initialisation and the device-management slots.
#include "driver_entry_points.h"
#include "driver_globals.h"
#include "ombrix/apple/host_clock.h"

namespace mic = ombrix::microphone;

AudioServerPlugInDriverInterface gDriverInterface = {
    nullptr,
    Driver_QueryInterface,
    Driver_AddRef,
    Driver_Release,
    Driver_Initialize,
    Driver_CreateDevice,
    Driver_DestroyDevice,
    Driver_AddDeviceClient,
    Driver_RemoveDeviceClient,
    Driver_PerformDeviceConfigurationChange,
    Driver_AbortDeviceConfigurationChange,
    Driver_HasProperty,
    Driver_IsPropertySettable,
    Driver_GetPropertyDataSize,
    Driver_GetPropertyData,
    Driver_SetPropertyData,
    Driver_StartIO,
    Driver_StopIO,
    Driver_GetZeroTimeStamp,
    Driver_WillDoIOOperation,
    Driver_BeginIOOperation,
    Driver_DoIOOperation,
    Driver_EndIOOperation,
};
AudioServerPlugInDriverInterface* gDriverInterfacePtr = &gDriverInterface;

namespace {

void* driver_reference() {
  return &gDriverInterfacePtr;
}

bool is_known_interface(REFIID interface_id) {
  CFUUIDRef requested = CFUUIDCreateFromUUIDBytes(nullptr, interface_id);
  if (requested == nullptr) return false;
  const bool known =
      CFEqual(requested, IUnknownUUID) || CFEqual(requested, kAudioServerPlugInDriverInterfaceUUID);
  CFRelease(requested);
  return known;
}

}  // namespace

extern "C" {

void* OmbrixMicrophone_Create(CFAllocatorRef, CFUUIDRef requested_type) {
  if (requested_type == nullptr || !CFEqual(requested_type, kAudioServerPlugInTypeUUID)) {
    return nullptr;
  }
  gRefCount.fetch_add(1, std::memory_order_relaxed);
  return driver_reference();
}

HRESULT Driver_QueryInterface(void* driver, REFIID interface_id, LPVOID* out_interface) {
  if (!mic::is_this_driver(driver) || out_interface == nullptr) {
    return kAudioHardwareIllegalOperationError;
  }
  if (!is_known_interface(interface_id)) {
    *out_interface = nullptr;
    return E_NOINTERFACE;
  }
  gRefCount.fetch_add(1, std::memory_order_relaxed);
  *out_interface = driver_reference();
  return kAudioHardwareNoError;
}

ULONG Driver_AddRef(void* driver) {
  if (!mic::is_this_driver(driver)) return 0;
  return gRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG Driver_Release(void* driver) {
  if (!mic::is_this_driver(driver)) return 0;
  UInt32 count = gRefCount.load(std::memory_order_relaxed);
  while (count != 0 &&
         !gRefCount.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
  }
  return count == 0 ? 0 : count - 1;
}

OSStatus Driver_Initialize(AudioServerPlugInDriverRef, AudioServerPlugInHostRef host) {
  std::lock_guard lock(gStateMutex);
  mach_timebase_info_data_t timebase{};
  mach_timebase_info(&timebase);
  gHost = host;
  gHostTicksPerFrame.store(static_cast<Float64>(timebase.denom) * 1e9 /
                               static_cast<Float64>(timebase.numer) / mic::kSampleRate,
                           std::memory_order_relaxed);
  return kAudioHardwareNoError;
}

OSStatus Driver_CreateDevice(AudioServerPlugInDriverRef, CFDictionaryRef,
                             const AudioServerPlugInClientInfo*, AudioObjectID*) {
  return kAudioHardwareUnsupportedOperationError;
}

OSStatus Driver_DestroyDevice(AudioServerPlugInDriverRef, AudioObjectID) {
  return kAudioHardwareUnsupportedOperationError;
}

OSStatus Driver_AddDeviceClient(AudioServerPlugInDriverRef, AudioObjectID device,
                                const AudioServerPlugInClientInfo*) {
  return mic::device_status(device);
}

OSStatus Driver_RemoveDeviceClient(AudioServerPlugInDriverRef, AudioObjectID device,
                                   const AudioServerPlugInClientInfo*) {
  return mic::device_status(device);
}

OSStatus Driver_PerformDeviceConfigurationChange(AudioServerPlugInDriverRef, AudioObjectID device,
                                                 UInt64, void*) {
  return mic::device_status(device);
}

OSStatus Driver_AbortDeviceConfigurationChange(AudioServerPlugInDriverRef, AudioObjectID device,
                                               UInt64, void*) {
  return mic::device_status(device);
}
}
