#include "property_value.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "driver_globals.h"

namespace ombrix::microphone {
namespace {

constexpr AudioStreamBasicDescription kStreamFormat{
    kSampleRate,
    kAudioFormatLinearPCM,
    kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked,
    kBytesPerFrame,
    1,
    kBytesPerFrame,
    2,
    32,
    0};
constexpr AudioValueRange kSampleRateRange{kSampleRate, kSampleRate};
constexpr std::array<UInt32, 2> kStereoChannels{1, 2};

template <class T>
OSStatus single(PropertyResult& result, const T& value) {
  static_assert(sizeof(T) <= PropertyResult::kCapacity);
  std::memcpy(result.data, &value, sizeof(T));
  result.data_size = sizeof(T);
  result.item_size = sizeof(T);
  return kAudioHardwareNoError;
}

OSStatus object_list(PropertyResult& result, std::initializer_list<AudioObjectID> objects) {
  const auto size = static_cast<UInt32>(objects.size() * sizeof(AudioObjectID));
  if (size != 0) std::memcpy(result.data, objects.begin(), size);
  result.data_size = size;
  result.item_size = sizeof(AudioObjectID);
  return kAudioHardwareNoError;
}

OSStatus flag(PropertyResult& result, bool value) {
  return single<UInt32>(result, value ? 1 : 0);
}

AudioObjectID translate_uid(UInt32 qualifier_size, const void* qualifier) {
  if (qualifier_size != sizeof(CFStringRef) || qualifier == nullptr) return kAudioObjectUnknown;
  CFStringRef uid = nullptr;
  std::memcpy(&uid, qualifier, sizeof uid);
  if (uid == nullptr) return kAudioObjectUnknown;
  for (const DeviceRecord& device : gDevices) {
    if (CFEqual(uid, device.uid)) return device.object_id;
  }
  return kAudioObjectUnknown;
}

OSStatus plugin_property(AudioObjectPropertySelector selector, UInt32 qualifier_size,
                         const void* qualifier, PropertyResult& result) {
  switch (selector) {
    case kAudioObjectPropertyBaseClass:
      return single<AudioClassID>(result, kAudioObjectClassID);
    case kAudioObjectPropertyClass:
      return single<AudioClassID>(result, kAudioPlugInClassID);
    case kAudioObjectPropertyOwner:
      return single<AudioObjectID>(result, kAudioObjectUnknown);
    case kAudioObjectPropertyManufacturer:
      return single(result, CFSTR("Ombrix"));
    case kAudioObjectPropertyOwnedObjects:
    case kAudioPlugInPropertyDeviceList:
      return object_list(result, {kInputDeviceID, kFeedDeviceID});
    case kAudioPlugInPropertyTranslateUIDToDevice:
      return single<AudioObjectID>(result, translate_uid(qualifier_size, qualifier));
    case kAudioPlugInPropertyResourceBundle:
      return single(result, CFSTR(""));
    default:
      return kAudioHardwareUnknownPropertyError;
  }
}

// The device owns its stream in the global scope and in its own direction only.
bool owns_stream_in_scope(const DeviceRecord& device, AudioObjectPropertyScope scope) {
  const AudioObjectPropertyScope direction =
      device.is_input != 0 ? kAudioObjectPropertyScopeInput : kAudioObjectPropertyScopeOutput;
  return scope == kAudioObjectPropertyScopeGlobal || scope == direction;
}

OSStatus device_property(const DeviceRecord& device, const AudioObjectPropertyAddress& address,
                         PropertyResult& result) {
  switch (address.mSelector) {
    case kAudioObjectPropertyBaseClass:
      return single<AudioClassID>(result, kAudioObjectClassID);
    case kAudioObjectPropertyClass:
      return single<AudioClassID>(result, kAudioDeviceClassID);
    case kAudioObjectPropertyOwner:
      return single<AudioObjectID>(result, kAudioObjectPlugInObject);
    case kAudioObjectPropertyName:
      return single(result, device.name);
    case kAudioObjectPropertyManufacturer:
      return single(result, CFSTR("Ombrix"));
    case kAudioDevicePropertyDeviceUID:
      return single(result, device.uid);
    case kAudioDevicePropertyModelUID:
      return single(result, CFSTR("OmbrixMicrophone_ModelUID"));
    case kAudioDevicePropertyTransportType:
      return single<UInt32>(result, kAudioDeviceTransportTypeVirtual);
    case kAudioDevicePropertyRelatedDevices:
      return single(result, device.object_id);
    case kAudioDevicePropertyClockDomain:
    case kAudioDevicePropertyDeviceCanBeDefaultSystemDevice:
    case kAudioDevicePropertyLatency:
    case kAudioDevicePropertySafetyOffset:
    case kAudioDevicePropertyIsHidden:
      return single<UInt32>(result, 0);
    case kAudioDevicePropertyDeviceIsAlive:
    case kAudioDevicePropertyClockIsStable:
      return single<UInt32>(result, 1);
    case kAudioDevicePropertyDeviceIsRunning:
      return flag(result, device.io_client_count.load(std::memory_order_relaxed) != 0);
    case kAudioDevicePropertyDeviceCanBeDefaultDevice:
      return flag(result, device.is_input != 0);
    case kAudioDevicePropertyZeroTimeStampPeriod:
      return single(result, kZeroTimeStampPeriod);
    case kAudioDevicePropertyNominalSampleRate:
      return single(result, kSampleRate);
    case kAudioDevicePropertyAvailableNominalSampleRates:
      return single(result, kSampleRateRange);
    case kAudioDevicePropertyPreferredChannelsForStereo:
      return single(result, kStereoChannels);
    case kAudioObjectPropertyControlList:
      return object_list(result, {});
    case kAudioObjectPropertyOwnedObjects:
    case kAudioDevicePropertyStreams:
      if (owns_stream_in_scope(device, address.mScope)) {
        return object_list(result, {device.stream_id});
      }
      return object_list(result, {});
    default:
      return kAudioHardwareUnknownPropertyError;
  }
}

OSStatus stream_property(const DeviceRecord& device, AudioObjectPropertySelector selector,
                         PropertyResult& result) {
  switch (selector) {
    case kAudioObjectPropertyBaseClass:
      return single<AudioClassID>(result, kAudioObjectClassID);
    case kAudioObjectPropertyClass:
      return single<AudioClassID>(result, kAudioStreamClassID);
    case kAudioObjectPropertyOwner:
      return single(result, device.object_id);
    case kAudioObjectPropertyOwnedObjects:
      return object_list(result, {});
    case kAudioStreamPropertyLatency:
      return single<UInt32>(result, 0);
    case kAudioStreamPropertyIsActive:
    case kAudioStreamPropertyStartingChannel:
      return single<UInt32>(result, 1);
    case kAudioStreamPropertyDirection:
      return flag(result, device.is_input != 0);
    case kAudioStreamPropertyTerminalType:
      return single<UInt32>(result, device.is_input != 0 ? kAudioStreamTerminalTypeMicrophone
                                                         : kAudioStreamTerminalTypeSpeaker);
    case kAudioStreamPropertyVirtualFormat:
    case kAudioStreamPropertyPhysicalFormat:
      return single(result, kStreamFormat);
    case kAudioStreamPropertyAvailableVirtualFormats:
    case kAudioStreamPropertyAvailablePhysicalFormats:
      return single(result, AudioStreamRangedDescription{kStreamFormat, kSampleRateRange});
    default:
      return kAudioHardwareUnknownPropertyError;
  }
}

}  // namespace

OSStatus property_value(AudioObjectID object, const AudioObjectPropertyAddress* address,
                        UInt32 qualifier_size, const void* qualifier, PropertyResult& result) {
  if (address == nullptr) return kAudioHardwareIllegalOperationError;
  switch (object) {
    case kAudioObjectPlugInObject:
      return plugin_property(address->mSelector, qualifier_size, qualifier, result);
    case kInputDeviceID:
    case kFeedDeviceID:
      return device_property(*device_record(object), *address, result);
    case kInputStreamID:
      return stream_property(*device_record(kInputDeviceID), address->mSelector, result);
    case kFeedStreamID:
      return stream_property(*device_record(kFeedDeviceID), address->mSelector, result);
    default:
      return kAudioHardwareBadObjectError;
  }
}

}  // namespace ombrix::microphone
