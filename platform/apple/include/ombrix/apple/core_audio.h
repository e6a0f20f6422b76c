// The CoreAudio client calls and constants the audio input tool uses. On Apple
// it is the framework; elsewhere the simulated audio system implements these
// declarations. The base types and status codes are the plug-in interface's.
#pragma once

#include "ombrix/apple/audio_server_plugin.h"
#include "ombrix/apple/core_foundation.h"

#if !OMBRIX_APPLE_DECLARED
#include <CoreAudio/CoreAudio.h>
#else

OMBRIX_APPLE_VALUES_BEGIN

enum : OSStatus {
  noErr = 0,
};

enum : AudioObjectID {
  kAudioObjectSystemObject = 1,
};

enum : AudioObjectPropertySelector {
  kAudioHardwarePropertyDefaultInputDevice = ::ombrix::apple::four_char_code("dIn "),
  kAudioHardwarePropertyTranslateUIDToDevice = ::ombrix::apple::four_char_code("uidd"),
  kAudioHardwarePropertyProcessObjectList = ::ombrix::apple::four_char_code("prs#"),
  kAudioProcessPropertyPID = ::ombrix::apple::four_char_code("ppid"),
  kAudioProcessPropertyBundleID = ::ombrix::apple::four_char_code("pbid"),
  kAudioProcessPropertyIsRunningInput = ::ombrix::apple::four_char_code("piri"),
};

OMBRIX_APPLE_VALUES_END

extern "C" {
OSStatus AudioObjectGetPropertyDataSize(AudioObjectID inObjectID,
                                        const AudioObjectPropertyAddress* inAddress,
                                        UInt32 inQualifierDataSize, const void* inQualifierData,
                                        UInt32* outDataSize);
OSStatus AudioObjectGetPropertyData(AudioObjectID inObjectID,
                                    const AudioObjectPropertyAddress* inAddress,
                                    UInt32 inQualifierDataSize, const void* inQualifierData,
                                    UInt32* ioDataSize, void* outData);
OSStatus AudioObjectSetPropertyData(AudioObjectID inObjectID,
                                    const AudioObjectPropertyAddress* inAddress,
                                    UInt32 inQualifierDataSize, const void* inQualifierData,
                                    UInt32 inDataSize, const void* inData);
}

#endif
