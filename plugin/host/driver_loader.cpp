#include "driver_loader.h"

#include <dlfcn.h>

namespace ombrix::audio_driver {

LoadedDriver load_driver(const char* module_path, const char* factory_symbol,
                         AudioServerPlugInHostRef host) {
  LoadedDriver loaded;
  void* module = dlopen(module_path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    loaded.error = dlerror();
    return loaded;
  }
  loaded.factory = reinterpret_cast<Factory>(dlsym(module, factory_symbol));
  if (loaded.factory == nullptr) {
    loaded.error = std::string("no factory ") + factory_symbol;
    return loaded;
  }
  auto* created = static_cast<AudioServerPlugInDriverRef>(
      loaded.factory(kCFAllocatorDefault, kAudioServerPlugInTypeUUID));
  if (created == nullptr) {
    loaded.error = "the factory refused the plug-in type";
    return loaded;
  }
  void* queried = nullptr;
  const HRESULT status = (*created)->QueryInterface(
      created, CFUUIDGetUUIDBytes(kAudioServerPlugInDriverInterfaceUUID), &queried);
  (*created)->Release(created);
  if (status != 0 || queried == nullptr) {
    loaded.error = "no driver interface";
    return loaded;
  }
  auto* driver = static_cast<AudioServerPlugInDriverRef>(queried);
  if ((*driver)->Initialize(driver, host) != kAudioHardwareNoError) {
    loaded.error = "Initialize failed";
    return loaded;
  }
  loaded.driver = driver;
  return loaded;
}

}  // namespace ombrix::audio_driver
