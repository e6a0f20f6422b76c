// DoIOOperation's 512-frame cycles through the loaded module, each beside a plain copy of the
// same 4 KiB (and a clear, for the read) measured in the same run. Goals: read-and-clear at most
// 3x its baseline, write at most 5x, both well under 1 us.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "driver_loader.h"

namespace {

constexpr UInt32 kFrames = 512;
constexpr std::size_t kBytes = kFrames * 8;
constexpr UInt32 kRingFrames = 49152;

AudioServerPlugInDriverRef driver() {
  static const AudioServerPlugInHostInterface host{};
  static const AudioServerPlugInDriverRef loaded = [] {
    const ombrix::audio_driver::LoadedDriver attempt = ombrix::audio_driver::load_driver(
        OMBRIX_MICROPHONE_MODULE, "OmbrixMicrophone_Create", &host);
    if (attempt.driver == nullptr) {
      std::cerr << "cannot load " << OMBRIX_MICROPHONE_MODULE << ": " << attempt.error << '\n';
      std::abort();
    }
    (*attempt.driver)->StartIO(attempt.driver, 2, 0);
    return attempt.driver;
  }();
  return loaded;
}

// Cycles walk the ring as the server's would, so about one in 96 wraps its end.
void run_cycles(benchmark::State& state, AudioObjectID device, AudioObjectID stream,
                UInt32 operation) {
  const AudioServerPlugInDriverRef ref = driver();
  alignas(64) std::array<float, kFrames * 2> buffer{};
  buffer.fill(0.25F);
  AudioServerPlugInIOCycleInfo cycle{};
  UInt64 sample_time = 0;
  for (auto _ : state) {
    cycle.mInputTime.mSampleTime = static_cast<Float64>(sample_time);
    cycle.mOutputTime.mSampleTime = static_cast<Float64>(sample_time);
    (*ref)->DoIOOperation(ref, device, stream, 0, operation, kFrames, &cycle, buffer.data(),
                          nullptr);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
    sample_time = (sample_time + kFrames + 7) % (16 * kRingFrames);
  }
}

void BM_ReadAndClear(benchmark::State& state) {
  run_cycles(state, 2, 3, kAudioServerPlugInIOOperationReadInput);
}

void BM_Write(benchmark::State& state) {
  run_cycles(state, 4, 5, kAudioServerPlugInIOOperationWriteMix);
}

// Baselines: the same bytes moved by the C library, from a 384 KiB ring-sized source.
struct PlainRing {
  alignas(64) std::array<unsigned char, kRingFrames * 8> ring{};
  alignas(64) std::array<unsigned char, kBytes> buffer{};
};

void BM_BaselineMemcpyMemset(benchmark::State& state) {
  static PlainRing plain;
  std::size_t offset = 0;
  for (auto _ : state) {
    std::memcpy(plain.buffer.data(), plain.ring.data() + offset, kBytes);
    std::memset(plain.ring.data() + offset, 0, kBytes);
    benchmark::DoNotOptimize(plain.buffer.data());
    benchmark::ClobberMemory();
    offset = (offset + kBytes) % (plain.ring.size() - kBytes);
  }
}

void BM_BaselineMemcpy(benchmark::State& state) {
  static PlainRing plain;
  std::size_t offset = 0;
  for (auto _ : state) {
    std::memcpy(plain.ring.data() + offset, plain.buffer.data(), kBytes);
    benchmark::DoNotOptimize(plain.ring.data());
    benchmark::ClobberMemory();
    offset = (offset + kBytes) % (plain.ring.size() - kBytes);
  }
}

BENCHMARK(BM_BaselineMemcpyMemset);
BENCHMARK(BM_ReadAndClear);
BENCHMARK(BM_BaselineMemcpy);
BENCHMARK(BM_Write);

}  // namespace

BENCHMARK_MAIN();
