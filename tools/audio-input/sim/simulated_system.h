#pragma once

#include <memory>
#include <string>

#include "audio_state.h"
#include "ombrix/apple/core_audio.h"
#include "plugin_devices.h"

namespace ombrix::audio_sim {

// The plug-in's devices appear to clients under its object ids plus this.
inline constexpr AudioObjectID kPluginDeviceIdOffset = 1000;

// The system audio object with its devices and process objects, answering the
// client property calls from a state file's contents and a loaded plug-in.
class SimulatedSystem {
 public:
  // With an empty `state_path` a new default input is kept in memory only.
  SimulatedSystem(StateDocument state, std::string state_path,
                  std::unique_ptr<PluginDevices> plugin = nullptr);

  OSStatus get_size(AudioObjectID object, const AudioObjectPropertyAddress* address,
                    UInt32 qualifier_size, const void* qualifier, UInt32* out_size) const;
  OSStatus get(AudioObjectID object, const AudioObjectPropertyAddress* address,
               UInt32 qualifier_size, const void* qualifier, UInt32* io_size, void* out_data) const;
  OSStatus set(AudioObjectID object, const AudioObjectPropertyAddress* address,
               UInt32 qualifier_size, const void* qualifier, UInt32 size, const void* data);

 private:
  struct Property;
  Property lookup(AudioObjectID object, const AudioObjectPropertyAddress* address,
                  UInt32 qualifier_size, const void* qualifier, Call call) const;
  const Device* find_device(AudioObjectID id) const;
  // The plug-in's own id of the plug-in device `id` names, or kAudioObjectUnknown.
  AudioObjectID find_plugin_device(AudioObjectID id) const;
  const Process* find_process(AudioObjectID id) const;
  bool fails(AudioObjectID object, AudioObjectPropertySelector selector, Call call) const;
  OSStatus set_default_input(UInt32 size, const void* data);

  StateDocument state_;
  std::string state_path_;
  std::unique_ptr<PluginDevices> plugin_;
};

}  // namespace ombrix::audio_sim
