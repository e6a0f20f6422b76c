#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/apple/core_audio.h"

namespace ombrix::audio_sim {

// The devices of an audio server plug-in module, loaded and driven through its
// factory and driver interface as the audio server does. Every answer is asked
// of the plug-in afresh; ids are the plug-in's own object ids.
class PluginDevices {
 public:
  // Null, with `error` set, when the module cannot be loaded or refuses to start.
  static std::unique_ptr<PluginDevices> load(const char* path, std::string& error);

  // The plug-in's device list; empty when it cannot be read.
  std::vector<AudioObjectID> devices() const;
  // The device with that UID, or kAudioObjectUnknown.
  AudioObjectID translate_uid(CFStringRef uid) const;
  // The text of a string property, or the plug-in's error status.
  OSStatus read_string(AudioObjectID device, AudioObjectPropertySelector selector,
                       std::optional<std::string>& text) const;
  bool has_input_streams(AudioObjectID device) const;

 private:
  explicit PluginDevices(AudioServerPlugInDriverRef driver) : driver_(driver) {}

  AudioServerPlugInDriverRef driver_;
};

}  // namespace ombrix::audio_sim
