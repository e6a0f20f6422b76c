// The one lookup behind every property entry point: the value of a property of the fixed object
// tree (plug-in 1, devices 2 and 4, streams 3 and 5).
#pragma once

#include "ombrix/apple/audio_server_plugin.h"

namespace ombrix::microphone {

struct PropertyResult {
  static constexpr UInt32 kCapacity = 56;

  UInt32 data_size = 0;
  // Size of one element; equal to data_size for a single value.
  UInt32 item_size = 0;
  alignas(8) unsigned char data[kCapacity];
};

// Answers 0 and fills `result`, or answers the lookup's error and leaves `result` untouched.
OSStatus property_value(AudioObjectID object, const AudioObjectPropertyAddress* address,
                        UInt32 qualifier_size, const void* qualifier, PropertyResult& result);

}  // namespace ombrix::microphone
