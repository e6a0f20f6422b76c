// The driver interface's entry points, in the order of gDriverInterface's slots.
#pragma once

#include "ombrix/apple/audio_server_plugin.h"

extern "C" {
HRESULT Driver_QueryInterface(void* driver, REFIID interface_id, LPVOID* out_interface);
ULONG Driver_AddRef(void* driver);
ULONG Driver_Release(void* driver);
OSStatus Driver_Initialize(AudioServerPlugInDriverRef driver, AudioServerPlugInHostRef host);
OSStatus Driver_CreateDevice(AudioServerPlugInDriverRef driver, CFDictionaryRef description,
                             const AudioServerPlugInClientInfo* client, AudioObjectID* out_device);
OSStatus Driver_DestroyDevice(AudioServerPlugInDriverRef driver, AudioObjectID device);
OSStatus Driver_AddDeviceClient(AudioServerPlugInDriverRef driver, AudioObjectID device,
                                const AudioServerPlugInClientInfo* client);
OSStatus Driver_RemoveDeviceClient(AudioServerPlugInDriverRef driver, AudioObjectID device,
                                   const AudioServerPlugInClientInfo* client);
OSStatus Driver_PerformDeviceConfigurationChange(AudioServerPlugInDriverRef driver,
                                                 AudioObjectID device, UInt64 change_action,
                                                 void* change_info);
OSStatus Driver_AbortDeviceConfigurationChange(AudioServerPlugInDriverRef driver,
                                               AudioObjectID device, UInt64 change_action,
                                               void* change_info);
Boolean Driver_HasProperty(AudioServerPlugInDriverRef driver, AudioObjectID object,
                           pid_t client_process, const AudioObjectPropertyAddress* address);
OSStatus Driver_IsPropertySettable(AudioServerPlugInDriverRef driver, AudioObjectID object,
                                   pid_t client_process, const AudioObjectPropertyAddress* address,
                                   Boolean* out_settable);
OSStatus Driver_GetPropertyDataSize(AudioServerPlugInDriverRef driver, AudioObjectID object,
                                    pid_t client_process, const AudioObjectPropertyAddress* address,
                                    UInt32 qualifier_size, const void* qualifier, UInt32* out_size);
OSStatus Driver_GetPropertyData(AudioServerPlugInDriverRef driver, AudioObjectID object,
                                pid_t client_process, const AudioObjectPropertyAddress* address,
                                UInt32 qualifier_size, const void* qualifier, UInt32 buffer_size,
                                UInt32* out_size, void* out_data);
OSStatus Driver_SetPropertyData(AudioServerPlugInDriverRef driver, AudioObjectID object,
                                pid_t client_process, const AudioObjectPropertyAddress* address,
                                UInt32 qualifier_size, const void* qualifier, UInt32 data_size,
                                const void* data);
OSStatus Driver_StartIO(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32 client_id);
OSStatus Driver_StopIO(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32 client_id);
OSStatus Driver_GetZeroTimeStamp(AudioServerPlugInDriverRef driver, AudioObjectID device,
                                 UInt32 client_id, Float64* out_sample_time, UInt64* out_host_time,
                                 UInt64* out_seed);
OSStatus Driver_WillDoIOOperation(AudioServerPlugInDriverRef driver, AudioObjectID device,
                                  UInt32 client_id, UInt32 operation, Boolean* out_will_do,
                                  Boolean* out_will_do_in_place);
OSStatus Driver_BeginIOOperation(AudioServerPlugInDriverRef driver, AudioObjectID device,
                                 UInt32 client_id, UInt32 operation, UInt32 frame_count,
                                 const AudioServerPlugInIOCycleInfo* cycle);
OSStatus Driver_DoIOOperation(AudioServerPlugInDriverRef driver, AudioObjectID device,
                              AudioObjectID stream, UInt32 client_id, UInt32 operation,
                              UInt32 frame_count, const AudioServerPlugInIOCycleInfo* cycle,
                              void* main_buffer, void* secondary_buffer);
OSStatus Driver_EndIOOperation(AudioServerPlugInDriverRef driver, AudioObjectID device,
                               UInt32 client_id, UInt32 operation, UInt32 frame_count,
                               const AudioServerPlugInIOCycleInfo* cycle);

// The CFPlugIn factory named in the bundle's property list; the module's only exported symbol.
__attribute__((visibility("default"))) void* OmbrixMicrophone_Create(CFAllocatorRef allocator,
                                                                     CFUUIDRef requested_type);
}
