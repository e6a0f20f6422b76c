// The factory, interface queries, reference counting and the slots that manage devices.
#include <gtest/gtest.h>

#include "driver_host.h"

namespace ombrix::microphone::testing {
namespace {

CFUUIDRef uuid(UInt8 first, UInt8 last) {
  return CFUUIDGetConstantUUIDWithBytes(nullptr, first, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        last);
}

TEST(Factory, GivesTheDriverOnlyForThePlugInType) {
  const AudioServerPlugInDriverRef expected = driver();
  const ULONG before = reference_count();

  struct Case {
    const char* name;
    CFUUIDRef type;
  };
  for (const Case& refused :
       {Case{"null type", nullptr}, Case{"driver interface", kAudioServerPlugInDriverInterfaceUUID},
        Case{"IUnknown", IUnknownUUID}, Case{"unrelated", uuid(0x44, 0xDB)}}) {
    EXPECT_EQ(factory()(kCFAllocatorDefault, refused.type), nullptr) << refused.name;
  }
  EXPECT_EQ(reference_count(), before);

  // A type made afresh from bytes is equal, though not the same object.
  CFUUIDRef made =
      CFUUIDCreateFromUUIDBytes(nullptr, CFUUIDGetUUIDBytes(kAudioServerPlugInTypeUUID));
  EXPECT_EQ(factory()(kCFAllocatorDefault, made), expected);
  CFRelease(made);
  EXPECT_EQ(reference_count(), before + 1);
  calls().Release(driver());
}

TEST(QueryInterface, AnswersIUnknownAndTheDriverInterfaceAndCountsEach) {
  for (CFUUIDRef known : {IUnknownUUID, kAudioServerPlugInDriverInterfaceUUID}) {
    const ULONG before = reference_count();
    void* out = nullptr;
    EXPECT_EQ(calls().QueryInterface(driver(), CFUUIDGetUUIDBytes(known), &out),
              kAudioHardwareNoError);
    EXPECT_EQ(out, driver());
    EXPECT_EQ(reference_count(), before + 1);
    calls().Release(driver());
  }
}

TEST(QueryInterface, RefusesOtherInterfacesAndBadArguments) {
  const ULONG before = reference_count();
  int sentinel = 0;

  void* out = &sentinel;
  EXPECT_EQ(calls().QueryInterface(driver(), CFUUIDGetUUIDBytes(kAudioServerPlugInTypeUUID), &out),
            E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  out = &sentinel;
  void* other_driver = &sentinel;
  EXPECT_EQ(calls().QueryInterface(other_driver, CFUUIDGetUUIDBytes(IUnknownUUID), &out),
            kAudioHardwareIllegalOperationError);
  EXPECT_EQ(out, &sentinel);
  EXPECT_EQ(calls().QueryInterface(driver(), CFUUIDGetUUIDBytes(IUnknownUUID), nullptr),
            kAudioHardwareIllegalOperationError);

  EXPECT_EQ(reference_count(), before);
}

TEST(ReferenceCount, CountsUpAndDownButNeverBelowZero) {
  const ULONG start = reference_count();
  EXPECT_EQ(calls().AddRef(driver()), start + 1);
  EXPECT_EQ(calls().Release(driver()), start);

  for (ULONG expected = start; expected > 0; --expected) {
    EXPECT_EQ(calls().Release(driver()), expected - 1);
  }
  EXPECT_EQ(calls().Release(driver()), 0U);
  EXPECT_EQ(calls().Release(driver()), 0U);
  EXPECT_EQ(calls().AddRef(driver()), 1U);

  // Reaching zero released nothing: the driver still answers.
  EXPECT_EQ(property<AudioClassID>(kPlugIn, kAudioObjectPropertyClass), kAudioPlugInClassID);
  for (ULONG i = 1; i < start; ++i) calls().AddRef(driver());
  EXPECT_EQ(reference_count(), start);
}

TEST(ReferenceCount, IgnoresAnotherDriver) {
  const ULONG before = reference_count();
  int other_driver = 0;
  EXPECT_EQ(calls().AddRef(&other_driver), 0U);
  EXPECT_EQ(calls().Release(&other_driver), 0U);
  EXPECT_EQ(reference_count(), before);
}

TEST(DeviceManagement, DevicesCannotBeCreatedOrDestroyed) {
  AudioObjectID created = 77;
  EXPECT_EQ(calls().CreateDevice(driver(), nullptr, nullptr, &created),
            kAudioHardwareUnsupportedOperationError);
  EXPECT_EQ(created, 77U);
  for (const AudioObjectID device : {kMicrophone, kFeed, 9U}) {
    EXPECT_EQ(calls().DestroyDevice(driver(), device), kAudioHardwareUnsupportedOperationError);
  }
}

TEST(DeviceManagement, ClientAndConfigurationSlotsAcceptOnlyTheTwoDevices) {
  const AudioServerPlugInClientInfo client{7, 1234, 1, nullptr};
  const auto answers = [&](AudioObjectID device) {
    return std::vector<OSStatus>{
        calls().AddDeviceClient(driver(), device, &client),
        calls().RemoveDeviceClient(driver(), device, &client),
        calls().PerformDeviceConfigurationChange(driver(), device, 0, nullptr),
        calls().AbortDeviceConfigurationChange(driver(), device, 0, nullptr),
    };
  };
  for (const AudioObjectID device : {kMicrophone, kFeed}) {
    EXPECT_EQ(answers(device), std::vector<OSStatus>(4, kAudioHardwareNoError)) << device;
  }
  for (const AudioObjectID other : {kAudioObjectUnknown, kPlugIn, kMicrophoneStream, 5U, 6U}) {
    EXPECT_EQ(answers(other), std::vector<OSStatus>(4, kAudioHardwareBadObjectError)) << other;
  }
}

}  // namespace
}  // namespace ombrix::microphone::testing
