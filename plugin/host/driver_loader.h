// Loads an audio server plug-in module the way the audio server does: dlopen, the factory asked
// for the plug-in type, QueryInterface for the driver interface, Initialize with a host. The
// module stays loaded for the life of the process.
#pragma once

#include <string>

#include "ombrix/apple/audio_server_plugin.h"

namespace ombrix::audio_driver {

using Factory = void* (*)(CFAllocatorRef, CFUUIDRef);

struct LoadedDriver {
  Factory factory = nullptr;
  AudioServerPlugInDriverRef driver = nullptr;  // null when loading failed
  std::string error;                            // why, when it failed
};

LoadedDriver load_driver(const char* module_path, const char* factory_symbol,
                         AudioServerPlugInHostRef host);

}  // namespace ombrix::audio_driver
