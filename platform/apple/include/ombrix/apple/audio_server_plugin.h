// The audio server plug-in driver interface: the types, constants and function table a driver
// implements and a host calls. On Apple it is the CoreAudio SDK; elsewhere these definitions
// follow the SDK's names, binary layout and four-character codes so that a host harness or a
// simulated audio system can load a driver module and drive it exactly as the audio server does.
#pragma once

#include "ombrix/apple/core_foundation.h"

#if !OMBRIX_APPLE_DECLARED
#include <CoreAudio/AudioServerPlugIn.h>
#else
#include <sys/types.h>

namespace ombrix::apple {
constexpr UInt32 four_char_code(const char (&code)[5]) {
  return static_cast<UInt32>(static_cast<unsigned char>(code[0])) << 24 |
         static_cast<UInt32>(static_cast<unsigned char>(code[1])) << 16 |
         static_cast<UInt32>(static_cast<unsigned char>(code[2])) << 8 |
         static_cast<UInt32>(static_cast<unsigned char>(code[3]));
}
}  // namespace ombrix::apple

OMBRIX_APPLE_VALUES_BEGIN

typedef UInt32 AudioObjectID;
typedef UInt32 AudioClassID;
typedef UInt32 AudioObjectPropertySelector;
typedef UInt32 AudioObjectPropertyScope;
typedef UInt32 AudioObjectPropertyElement;
typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;

struct AudioObjectPropertyAddress {
  AudioObjectPropertySelector mSelector;
  AudioObjectPropertyScope mScope;
  AudioObjectPropertyElement mElement;
};

struct AudioValueRange {
  Float64 mMinimum;
  Float64 mMaximum;
};

struct AudioStreamBasicDescription {
  Float64 mSampleRate;
  AudioFormatID mFormatID;
  AudioFormatFlags mFormatFlags;
  UInt32 mBytesPerPacket;
  UInt32 mFramesPerPacket;
  UInt32 mBytesPerFrame;
  UInt32 mChannelsPerFrame;
  UInt32 mBitsPerChannel;
  UInt32 mReserved;
};

struct AudioStreamRangedDescription {
  AudioStreamBasicDescription mFormat;
  AudioValueRange mSampleRateRange;
};

struct SMPTETime {
  SInt16 mSubframes;
  SInt16 mSubframeDivisor;
  UInt32 mCounter;
  UInt32 mType;
  UInt32 mFlags;
  SInt16 mHours;
  SInt16 mMinutes;
  SInt16 mSeconds;
  SInt16 mFrames;
};

struct AudioTimeStamp {
  Float64 mSampleTime;
  UInt64 mHostTime;
  Float64 mRateScalar;
  UInt64 mWordClockTime;
  SMPTETime mSMPTETime;
  UInt32 mFlags;
  UInt32 mReserved;
};

struct AudioServerPlugInClientInfo {
  UInt32 mClientID;
  pid_t mProcessID;
  Boolean mIsNativeEndian;
  CFStringRef mBundleID;
};

struct AudioServerPlugInIOCycleInfo {
  UInt64 mIOCycleCounter;
  UInt32 mNominalIOBufferFrameSize;
  AudioTimeStamp mCurrentTime;
  AudioTimeStamp mInputTime;
  AudioTimeStamp mOutputTime;
  Float64 mMainHostTicksPerFrame;
  Float64 mDeviceHostTicksPerFrame;
};

struct AudioServerPlugInHostInterface;
typedef const AudioServerPlugInHostInterface* AudioServerPlugInHostRef;

struct AudioServerPlugInHostInterface {
  OSStatus (*PropertiesChanged)(AudioServerPlugInHostRef host, AudioObjectID object,
                                UInt32 address_count, const AudioObjectPropertyAddress* addresses);
  OSStatus (*CopyFromStorage)(AudioServerPlugInHostRef host, CFStringRef key,
                              CFPropertyListRef* out_data);
  OSStatus (*WriteToStorage)(AudioServerPlugInHostRef host, CFStringRef key,
                             CFPropertyListRef data);
  OSStatus (*DeleteFromStorage)(AudioServerPlugInHostRef host, CFStringRef key);
  OSStatus (*RequestDeviceConfigurationChange)(AudioServerPlugInHostRef host, AudioObjectID device,
                                               UInt64 change_action, void* change_info);
};

struct AudioServerPlugInDriverInterface;
typedef AudioServerPlugInDriverInterface** AudioServerPlugInDriverRef;

struct AudioServerPlugInDriverInterface {
  IUNKNOWN_C_GUTS;
  OSStatus (*Initialize)(AudioServerPlugInDriverRef driver, AudioServerPlugInHostRef host);
  OSStatus (*CreateDevice)(AudioServerPlugInDriverRef driver, CFDictionaryRef description,
                           const AudioServerPlugInClientInfo* client, AudioObjectID* out_device);
  OSStatus (*DestroyDevice)(AudioServerPlugInDriverRef driver, AudioObjectID device);
  OSStatus (*AddDeviceClient)(AudioServerPlugInDriverRef driver, AudioObjectID device,
                              const AudioServerPlugInClientInfo* client);
  OSStatus (*RemoveDeviceClient)(AudioServerPlugInDriverRef driver, AudioObjectID device,
                                 const AudioServerPlugInClientInfo* client);
  OSStatus (*PerformDeviceConfigurationChange)(AudioServerPlugInDriverRef driver,
                                               AudioObjectID device, UInt64 change_action,
                                               void* change_info);
  OSStatus (*AbortDeviceConfigurationChange)(AudioServerPlugInDriverRef driver,
                                             AudioObjectID device, UInt64 change_action,
                                             void* change_info);
  Boolean (*HasProperty)(AudioServerPlugInDriverRef driver, AudioObjectID object,
                         pid_t client_process, const AudioObjectPropertyAddress* address);
  OSStatus (*IsPropertySettable)(AudioServerPlugInDriverRef driver, AudioObjectID object,
                                 pid_t client_process, const AudioObjectPropertyAddress* address,
                                 Boolean* out_settable);
  OSStatus (*GetPropertyDataSize)(AudioServerPlugInDriverRef driver, AudioObjectID object,
                                  pid_t client_process, const AudioObjectPropertyAddress* address,
                                  UInt32 qualifier_size, const void* qualifier, UInt32* out_size);
  OSStatus (*GetPropertyData)(AudioServerPlugInDriverRef driver, AudioObjectID object,
                              pid_t client_process, const AudioObjectPropertyAddress* address,
                              UInt32 qualifier_size, const void* qualifier, UInt32 buffer_size,
                              UInt32* out_size, void* out_data);
  OSStatus (*SetPropertyData)(AudioServerPlugInDriverRef driver, AudioObjectID object,
                              pid_t client_process, const AudioObjectPropertyAddress* address,
                              UInt32 qualifier_size, const void* qualifier, UInt32 data_size,
                              const void* data);
  OSStatus (*StartIO)(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32 client_id);
  OSStatus (*StopIO)(AudioServerPlugInDriverRef driver, AudioObjectID device, UInt32 client_id);
  OSStatus (*GetZeroTimeStamp)(AudioServerPlugInDriverRef driver, AudioObjectID device,
                               UInt32 client_id, Float64* out_sample_time, UInt64* out_host_time,
                               UInt64* out_seed);
  OSStatus (*WillDoIOOperation)(AudioServerPlugInDriverRef driver, AudioObjectID device,
                                UInt32 client_id, UInt32 operation, Boolean* out_will_do,
                                Boolean* out_will_do_in_place);
  OSStatus (*BeginIOOperation)(AudioServerPlugInDriverRef driver, AudioObjectID device,
                               UInt32 client_id, UInt32 operation, UInt32 frame_count,
                               const AudioServerPlugInIOCycleInfo* cycle);
  OSStatus (*DoIOOperation)(AudioServerPlugInDriverRef driver, AudioObjectID device,
                            AudioObjectID stream, UInt32 client_id, UInt32 operation,
                            UInt32 frame_count, const AudioServerPlugInIOCycleInfo* cycle,
                            void* main_buffer, void* secondary_buffer);
  OSStatus (*EndIOOperation)(AudioServerPlugInDriverRef driver, AudioObjectID device,
                             UInt32 client_id, UInt32 operation, UInt32 frame_count,
                             const AudioServerPlugInIOCycleInfo* cycle);
};

static_assert(sizeof(AudioStreamBasicDescription) == 40);
static_assert(sizeof(AudioStreamRangedDescription) == 56);
static_assert(sizeof(AudioTimeStamp) == 64);
static_assert(sizeof(AudioServerPlugInDriverInterface) == 23 * sizeof(void*));

#define OMBRIX_FCC(code) (::ombrix::apple::four_char_code(code))

inline constexpr AudioObjectID kAudioObjectUnknown = 0;
inline constexpr AudioObjectID kAudioObjectPlugInObject = 1;

inline constexpr AudioClassID kAudioObjectClassID = OMBRIX_FCC("aobj");
inline constexpr AudioClassID kAudioPlugInClassID = OMBRIX_FCC("aplg");
inline constexpr AudioClassID kAudioDeviceClassID = OMBRIX_FCC("adev");
inline constexpr AudioClassID kAudioStreamClassID = OMBRIX_FCC("astr");

inline constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeGlobal = OMBRIX_FCC("glob");
inline constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeInput = OMBRIX_FCC("inpt");
inline constexpr AudioObjectPropertyScope kAudioObjectPropertyScopeOutput = OMBRIX_FCC("outp");
inline constexpr AudioObjectPropertyElement kAudioObjectPropertyElementMain = 0;

inline constexpr AudioObjectPropertySelector kAudioObjectPropertyBaseClass = OMBRIX_FCC("bcls");
inline constexpr AudioObjectPropertySelector kAudioObjectPropertyClass = OMBRIX_FCC("clas");
inline constexpr AudioObjectPropertySelector kAudioObjectPropertyOwner = OMBRIX_FCC("stdv");
inline constexpr AudioObjectPropertySelector kAudioObjectPropertyName = OMBRIX_FCC("lnam");
inline constexpr AudioObjectPropertySelector kAudioObjectPropertyManufacturer = OMBRIX_FCC("lmak");
inline constexpr AudioObjectPropertySelector kAudioObjectPropertyOwnedObjects = OMBRIX_FCC("ownd");
inline constexpr AudioObjectPropertySelector kAudioObjectPropertyControlList = OMBRIX_FCC("ctrl");

inline constexpr AudioObjectPropertySelector kAudioPlugInPropertyDeviceList = OMBRIX_FCC("dev#");
inline constexpr AudioObjectPropertySelector kAudioPlugInPropertyTranslateUIDToDevice =
    OMBRIX_FCC("uidd");
inline constexpr AudioObjectPropertySelector kAudioPlugInPropertyResourceBundle =
    OMBRIX_FCC("rsrc");

inline constexpr AudioObjectPropertySelector kAudioDevicePropertyDeviceUID = OMBRIX_FCC("uid ");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyModelUID = OMBRIX_FCC("muid");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyTransportType = OMBRIX_FCC("tran");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyRelatedDevices =
    OMBRIX_FCC("akin");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyClockDomain = OMBRIX_FCC("clkd");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyDeviceIsAlive = OMBRIX_FCC("livn");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyDeviceIsRunning =
    OMBRIX_FCC("goin");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyDeviceCanBeDefaultDevice =
    OMBRIX_FCC("dflt");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyDeviceCanBeDefaultSystemDevice =
    OMBRIX_FCC("sflt");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyLatency = OMBRIX_FCC("ltnc");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertySafetyOffset = OMBRIX_FCC("saft");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyIsHidden = OMBRIX_FCC("hidn");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyClockIsStable = OMBRIX_FCC("cstb");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyZeroTimeStampPeriod =
    OMBRIX_FCC("ring");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyNominalSampleRate =
    OMBRIX_FCC("nsrt");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyAvailableNominalSampleRates =
    OMBRIX_FCC("nsr#");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyPreferredChannelsForStereo =
    OMBRIX_FCC("dch2");
inline constexpr AudioObjectPropertySelector kAudioDevicePropertyStreams = OMBRIX_FCC("stm#");

inline constexpr AudioObjectPropertySelector kAudioStreamPropertyLatency = OMBRIX_FCC("ltnc");
inline constexpr AudioObjectPropertySelector kAudioStreamPropertyIsActive = OMBRIX_FCC("sact");
inline constexpr AudioObjectPropertySelector kAudioStreamPropertyStartingChannel =
    OMBRIX_FCC("schn");
inline constexpr AudioObjectPropertySelector kAudioStreamPropertyDirection = OMBRIX_FCC("sdir");
inline constexpr AudioObjectPropertySelector kAudioStreamPropertyTerminalType = OMBRIX_FCC("term");
inline constexpr AudioObjectPropertySelector kAudioStreamPropertyVirtualFormat = OMBRIX_FCC("sfmt");
inline constexpr AudioObjectPropertySelector kAudioStreamPropertyPhysicalFormat =
    OMBRIX_FCC("pft ");
inline constexpr AudioObjectPropertySelector kAudioStreamPropertyAvailableVirtualFormats =
    OMBRIX_FCC("sfma");
inline constexpr AudioObjectPropertySelector kAudioStreamPropertyAvailablePhysicalFormats =
    OMBRIX_FCC("pfta");

inline constexpr UInt32 kAudioDeviceTransportTypeVirtual = OMBRIX_FCC("virt");
inline constexpr UInt32 kAudioStreamTerminalTypeMicrophone = OMBRIX_FCC("micr");
inline constexpr UInt32 kAudioStreamTerminalTypeSpeaker = OMBRIX_FCC("spkr");

inline constexpr AudioFormatID kAudioFormatLinearPCM = OMBRIX_FCC("lpcm");
inline constexpr AudioFormatFlags kAudioFormatFlagIsFloat = 1U << 0;
inline constexpr AudioFormatFlags kAudioFormatFlagIsPacked = 1U << 3;

inline constexpr OSStatus kAudioHardwareNoError = 0;
inline constexpr OSStatus kAudioHardwareNotRunningError = static_cast<OSStatus>(OMBRIX_FCC("stop"));
inline constexpr OSStatus kAudioHardwareUnspecifiedError =
    static_cast<OSStatus>(OMBRIX_FCC("what"));
inline constexpr OSStatus kAudioHardwareUnknownPropertyError =
    static_cast<OSStatus>(OMBRIX_FCC("who?"));
inline constexpr OSStatus kAudioHardwareBadPropertySizeError =
    static_cast<OSStatus>(OMBRIX_FCC("!siz"));
inline constexpr OSStatus kAudioHardwareIllegalOperationError =
    static_cast<OSStatus>(OMBRIX_FCC("nope"));
inline constexpr OSStatus kAudioHardwareBadObjectError = static_cast<OSStatus>(OMBRIX_FCC("!obj"));
inline constexpr OSStatus kAudioHardwareBadDeviceError = static_cast<OSStatus>(OMBRIX_FCC("!dev"));
inline constexpr OSStatus kAudioHardwareBadStreamError = static_cast<OSStatus>(OMBRIX_FCC("!str"));
inline constexpr OSStatus kAudioHardwareUnsupportedOperationError =
    static_cast<OSStatus>(OMBRIX_FCC("unop"));

inline constexpr UInt32 kAudioServerPlugInIOOperationThread = OMBRIX_FCC("thrd");
inline constexpr UInt32 kAudioServerPlugInIOOperationCycle = OMBRIX_FCC("cycl");
inline constexpr UInt32 kAudioServerPlugInIOOperationReadInput = OMBRIX_FCC("read");
inline constexpr UInt32 kAudioServerPlugInIOOperationConvertInput = OMBRIX_FCC("cinp");
inline constexpr UInt32 kAudioServerPlugInIOOperationProcessInput = OMBRIX_FCC("pinp");
inline constexpr UInt32 kAudioServerPlugInIOOperationProcessOutput = OMBRIX_FCC("pout");
inline constexpr UInt32 kAudioServerPlugInIOOperationMixOutput = OMBRIX_FCC("mixo");
inline constexpr UInt32 kAudioServerPlugInIOOperationProcessMix = OMBRIX_FCC("pmix");
inline constexpr UInt32 kAudioServerPlugInIOOperationConvertMix = OMBRIX_FCC("cmix");
inline constexpr UInt32 kAudioServerPlugInIOOperationWriteMix = OMBRIX_FCC("rite");

#undef OMBRIX_FCC

OMBRIX_APPLE_VALUES_END

#if !defined(OMBRIX_APPLE_CHECK)

#define kAudioServerPlugInTypeUUID                                                              \
  CFUUIDGetConstantUUIDWithBytes(nullptr, 0x44, 0x3A, 0xBA, 0xB8, 0xE7, 0xB3, 0x49, 0x1A, 0xB9, \
                                 0x85, 0xBE, 0xB9, 0x18, 0x70, 0x30, 0xDB)
#define kAudioServerPlugInDriverInterfaceUUID                                                   \
  CFUUIDGetConstantUUIDWithBytes(nullptr, 0xEE, 0xA5, 0x77, 0x3D, 0xCC, 0x43, 0x49, 0xF1, 0x8E, \
                                 0x00, 0x8F, 0x96, 0xE7, 0xD2, 0x3B, 0x17)
#endif

#endif
