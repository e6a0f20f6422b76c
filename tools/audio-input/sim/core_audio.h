#pragma once

// The CoreAudio client calls and constants the tool uses, for builds without
// the framework. Values are those of the public API; the calls are answered by
// the simulated audio system.

#include <cstdint>

#include "core_foundation.h"

extern "C" {

using UInt32 = std::uint32_t;
using SInt32 = std::int32_t;
using OSStatus = SInt32;
using AudioObjectID = UInt32;
using AudioObjectPropertySelector = UInt32;
using AudioObjectPropertyScope = UInt32;
using AudioObjectPropertyElement = UInt32;

struct AudioObjectPropertyAddress {
  AudioObjectPropertySelector mSelector;
  AudioObjectPropertyScope mScope;
  AudioObjectPropertyElement mElement;
};

// Four-character codes as the API spells them.
constexpr UInt32 audio_code(const char (&code)[5]) {
  return static_cast<UInt32>(static_cast<unsigned char>(code[0])) << 24 |
         static_cast<UInt32>(static_cast<unsigned char>(code[1])) << 16 |
         static_cast<UInt32>(static_cast<unsigned char>(code[2])) << 8 |
         static_cast<UInt32>(static_cast<unsigned char>(code[3]));
}

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus kAudioHardwareNoError = 0;
inline constexpr OSStatus kAudioHardwareNotRunningError = static_cast<OSStatus>(audio_code("stop"));
inline constexpr OSStatus kAudioHardwareUnspecifiedError =
    static_cast<OSStatus>(audio_code("what"));
inline constexpr OSStatus kAudioHardwareUnknownPropertyError =
    static_cast<OSStatus>(audio_code("who?"));
inline constexpr OSStatus kAudioHardwareBadPropertySizeError =
    static_cast<OSStatus>(audio_code("!siz"));
inline constexpr OSStatus kAudioHardwareIllegalOperationError =
    static_cast<OSStatus>(audio_code("nope"));
inline constexpr OSStatus kAudioHardwareBadObjectError = static_cast<OSStatus>(audio_code("!obj"));
inline constexpr OSStatus kAudioHardwareBadDeviceError = static_cast<OSStatus>(audio_code("!dev"));

inline constexpr AudioObjectID kAudioObjectUnknown = 0;
inline constexpr AudioObjectID kAudioObjectSystemObject = 1;

inline constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeGlobal = audio_code("glob");
inline constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeInput = audio_code("inpt");
inline constexpr AudioObjectPropertyElement kAudioObjectPropertyElementMain = 0;

inline constexpr AudioObjectPropertySelector kAudioObjectPropertyName = audio_code("lnam");
inline constexpr AudioObjectPropertySelector kAudioHardwarePropertyDefaultInputDevice =
    audio_code("dIn ");
inline constexpr AudioObjectPropertySelector kAudioHardwarePropertyTranslateUIDToDevice =
    audio_code("uidd");
inline constexpr AudioObjectPropertySelector kAudioHardwarePropertyProcessObjectList =
    audio_code("prs#");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyDeviceUID = audio_code("uid ");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyStreams = audio_code("stm#");
inline constexpr AudioObjectPropertySelector kAudioProcessPropertyPID = audio_code("ppid");
inline constexpr AudioObjectPropertySelector kAudioProcessPropertyBundleID = audio_code("pbid");
inline constexpr AudioObjectPropertySelector kAudioProcessPropertyIsRunningInput =
    audio_code("piri");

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
