// Drives the loaded module's property and I/O entry points with arbitrary objects, selectors,
// scopes, qualifiers, buffer sizes, frame counts and sample times. Each call must answer without
// a crash and never report more bytes than the buffer holds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "driver_loader.h"

namespace {

AudioServerPlugInDriverRef driver() {
  static const AudioServerPlugInHostInterface host{};
  static const AudioServerPlugInDriverRef loaded = [] {
    const ombrix::audio_driver::LoadedDriver attempt = ombrix::audio_driver::load_driver(
        OMBRIX_MICROPHONE_MODULE, "OmbrixMicrophone_Create", &host);
    if (attempt.driver == nullptr) {
      std::cerr << "cannot load " << OMBRIX_MICROPHONE_MODULE << ": " << attempt.error << '\n';
      std::abort();
    }
    return attempt.driver;
  }();
  return loaded;
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return size_ == 0; }
  template <class T>
  T take() {
    T value{};
    const std::size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
    std::memcpy(&value, data_, n);
    data_ += n;
    size_ -= n;
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// Objects and selectors near the real ones are far likelier to reach the interesting rows.
AudioObjectID object_from(std::uint8_t byte) {
  return byte < 200 ? byte % 8U : byte * 0x01010101U;
}

CFStringRef qualifier_string(std::uint8_t choice) {
  switch (choice % 4) {
    case 0:
      return CFSTR("OmbrixMicrophone_Input_UID");
    case 1:
      return CFSTR("OmbrixMicrophone_Feed_UID");
    case 2:
      return CFSTR("other");
    default:
      return nullptr;
  }
}

void property_call(Input& in) {
  const AudioObjectID object = object_from(in.take<std::uint8_t>());
  const AudioObjectPropertyAddress address{in.take<UInt32>(), in.take<UInt32>(), 0};
  const auto entry = in.take<std::uint8_t>();
  const CFStringRef qualifier[2] = {qualifier_string(in.take<std::uint8_t>()), nullptr};
  const UInt32 qualifier_size = in.take<std::uint8_t>() % 20U;
  const UInt32 buffer_size = in.take<std::uint8_t>();
  const AudioServerPlugInDriverInterface& calls = **driver();
  // Exactly as large as the driver is told, so that an overrun by one byte meets the address
  // sanitizer (new[] of 0 bytes still gives a pointer, unlike an empty vector).
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[buffer_size]());
  UInt32 size = 0;
  Boolean settable = 0;
  switch (entry % 5) {
    case 0:
      calls.HasProperty(driver(), object, 0, &address);
      break;
    case 1:
      calls.IsPropertySettable(driver(), object, 0, &address, &settable);
      break;
    case 2:
      calls.GetPropertyDataSize(driver(), object, 0, &address, qualifier_size, qualifier, &size);
      break;
    case 3:
      if (calls.GetPropertyData(driver(), object, 0, &address, qualifier_size, qualifier,
                                buffer_size, &size, buffer.get()) == 0 &&
          size > buffer_size) {
        std::abort();
      }
      break;
    default:
      calls.SetPropertyData(driver(), object, 0, &address, qualifier_size, qualifier, buffer_size,
                            buffer.get());
      break;
  }
}

void io_call(Input& in) {
  const AudioServerPlugInDriverInterface& calls = **driver();
  const AudioObjectID device = object_from(in.take<std::uint8_t>());
  const auto entry = in.take<std::uint8_t>();
  const bool feed = (entry & 0x10U) != 0;
  const UInt32 operation =
      feed ? kAudioServerPlugInIOOperationWriteMix : kAudioServerPlugInIOOperationReadInput;
  const UInt32 frames = in.take<UInt16>() % 4097U;
  AudioServerPlugInIOCycleInfo cycle{};
  cycle.mInputTime.mSampleTime = in.take<Float64>();
  cycle.mOutputTime.mSampleTime = cycle.mInputTime.mSampleTime;
  // Two interleaved samples per frame and not one more, for the same reason.
  const std::size_t samples = std::size_t{frames} * 2;
  const std::unique_ptr<float[]> buffer(new float[samples]);
  std::fill_n(buffer.get(), samples, 0.5F);
  Float64 sample_time = 0;
  UInt64 host_time = 0;
  UInt64 seed = 0;
  switch (entry % 4) {
    case 0:
      calls.StartIO(driver(), device, 0);
      break;
    case 1:
      calls.StopIO(driver(), device, 0);
      break;
    case 2:
      calls.GetZeroTimeStamp(driver(), device, 0, &sample_time, &host_time, &seed);
      break;
    default:
      calls.DoIOOperation(driver(), device, device + 1, 0, operation, frames, &cycle, buffer.get(),
                          nullptr);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  while (!in.empty()) {
    if ((in.take<std::uint8_t>() & 1U) == 0) {
      property_call(in);
    } else {
      io_call(in);
    }
  }
  return 0;
}
