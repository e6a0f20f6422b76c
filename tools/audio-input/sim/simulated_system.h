#pragma once

#include <string>

#include "audio_state.h"
#include "core_audio.h"

namespace ombrix::audio_sim {

// The system audio object with its devices and process objects, answering the
// client property calls from a state file's contents.
class SimulatedSystem {
 public:
  // With an empty `state_path` a new default input is kept in memory only.
  SimulatedSystem(StateDocument state, std::string state_path);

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
  const Process* find_process(AudioObjectID id) const;
  bool fails(AudioObjectID object, AudioObjectPropertySelector selector, Call call) const;
  OSStatus set_default_input(UInt32 size, const void* data);

  StateDocument state_;
  std::string state_path_;
};

}  // namespace ombrix::audio_sim
