#include "plugin_devices.h"

#include <dlfcn.h>

#include "cf_text.h"

namespace ombrix::audio_sim {
namespace {

// The plug-in keeps this pointer but never calls through it.
const AudioServerPlugInHostInterface kHost{};

using Factory = void* (*)(CFAllocatorRef allocator, CFUUIDRef type);

AudioObjectPropertyAddress address_of(
    AudioObjectPropertySelector selector,
    AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal) {
  return {selector, scope, kAudioObjectPropertyElementMain};
}

}  // namespace

std::unique_ptr<PluginDevices> PluginDevices::load(const char* path, std::string& error) {
  // The module stays loaded for the rest of the run, as in the audio server.
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    error = dlerror();
    return nullptr;
  }
  auto factory = reinterpret_cast<Factory>(dlsym(module, "OmbrixMicrophone_Create"));
  if (factory == nullptr) {
    error = "no factory OmbrixMicrophone_Create";
    return nullptr;
  }
  auto* created = static_cast<AudioServerPlugInDriverRef>(
      factory(kCFAllocatorDefault, kAudioServerPlugInTypeUUID));
  if (created == nullptr) {
    error = "the factory refused the audio server plug-in type";
    return nullptr;
  }
  void* queried = nullptr;
  const HRESULT found = (*created)->QueryInterface(
      created, CFUUIDGetUUIDBytes(kAudioServerPlugInDriverInterfaceUUID), &queried);
  (*created)->Release(created);
  if (found != 0 || queried == nullptr) {
    error = "no audio server driver interface";
    return nullptr;
  }
  auto* driver = static_cast<AudioServerPlugInDriverRef>(queried);
  if ((*driver)->Initialize(driver, &kHost) != kAudioHardwareNoError) {
    error = "the driver failed to initialize";
    return nullptr;
  }
  return std::unique_ptr<PluginDevices>(new PluginDevices(driver));
}

std::vector<AudioObjectID> PluginDevices::devices() const {
  const auto address = address_of(kAudioPlugInPropertyDeviceList);
  UInt32 size = 0;
  if ((*driver_)->GetPropertyDataSize(driver_, kAudioObjectPlugInObject, 0, &address, 0, nullptr,
                                      &size) != kAudioHardwareNoError) {
    return {};
  }
  std::vector<AudioObjectID> ids(size / sizeof(AudioObjectID));
  UInt32 filled = 0;
  if ((*driver_)->GetPropertyData(driver_, kAudioObjectPlugInObject, 0, &address, 0, nullptr,
                                  static_cast<UInt32>(ids.size() * sizeof(AudioObjectID)), &filled,
                                  ids.data()) != kAudioHardwareNoError) {
    return {};
  }
  ids.resize(filled / sizeof(AudioObjectID));
  return ids;
}

AudioObjectID PluginDevices::translate_uid(CFStringRef uid) const {
  const auto address = address_of(kAudioPlugInPropertyTranslateUIDToDevice);
  AudioObjectID device = kAudioObjectUnknown;
  UInt32 filled = 0;
  if ((*driver_)->GetPropertyData(driver_, kAudioObjectPlugInObject, 0, &address, sizeof uid, &uid,
                                  sizeof device, &filled, &device) != kAudioHardwareNoError) {
    return kAudioObjectUnknown;
  }
  return device;
}

OSStatus PluginDevices::read_string(AudioObjectID device, AudioObjectPropertySelector selector,
                                    std::optional<std::string>& text) const {
  const auto address = address_of(selector);
  CFStringRef value = nullptr;
  UInt32 filled = 0;
  const OSStatus status = (*driver_)->GetPropertyData(driver_, device, 0, &address, 0, nullptr,
                                                      sizeof value, &filled, &value);
  if (status != kAudioHardwareNoError) return status;
  text = utf8_text(value);
  if (value != nullptr) CFRelease(value);
  return kAudioHardwareNoError;
}

bool PluginDevices::has_input_streams(AudioObjectID device) const {
  const auto address = address_of(kAudioDevicePropertyStreams, kAudioObjectPropertyScopeInput);
  UInt32 size = 0;
  return (*driver_)->GetPropertyDataSize(driver_, device, 0, &address, 0, nullptr, &size) ==
             kAudioHardwareNoError &&
         size > 0;
}

}  // namespace ombrix::audio_sim
