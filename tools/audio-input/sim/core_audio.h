#pragma once

// The CoreAudio client calls and constants the tool uses, for builds without
// the framework, answered by the simulated audio system. The base types, status
// codes and CoreFoundation stand-in are the ones the audio server plug-in uses.

#include "ombrix/audio_server_plugin.h"
#include "ombrix/core_foundation.h"

inline constexpr OSStatus noErr = 0;

inline constexpr AudioObjectID kAudioObjectSystemObject = 1;

inline constexpr AudioObjectPropertySelector kAudioHardwarePropertyDefaultInputDevice =
    ombrix::four_char_code("dIn ");
inline constexpr AudioObjectPropertySelector kAudioHardwarePropertyTranslateUIDToDevice =
    ombrix::four_char_code("uidd");
inline constexpr AudioObjectPropertySelector kAudioHardwarePropertyProcessObjectList =
    ombrix::four_char_code("prs#");
inline constexpr AudioObjectPropertySelector kAudioProcessPropertyPID =
    ombrix::four_char_code("ppid");
inline constexpr AudioObjectPropertySelector kAudioProcessPropertyBundleID =
    ombrix::four_char_code("pbid");
inline constexpr AudioObjectPropertySelector kAudioProcessPropertyIsRunningInput =
    ombrix::four_char_code("piri");

extern "C" {
OSStatus AudioObjectGetPropertyDataSize(AudioObjectID object,
                                        const AudioObjectPropertyAddress* address,
                                        UInt32 qualifier_size, const void* qualifier,
                                        UInt32* out_size);
OSStatus AudioObjectGetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress* address,
                                    UInt32 qualifier_size, const void* qualifier, UInt32* io_size,
                                    void* out_data);
OSStatus AudioObjectSetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress* address,
                                    UInt32 qualifier_size, const void* qualifier, UInt32 size,
                                    const void* data);
}
