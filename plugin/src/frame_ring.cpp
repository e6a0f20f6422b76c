#include "frame_ring.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "driver_globals.h"

namespace ombrix::microphone {
namespace {

typedef UInt64 FramePair __attribute__((vector_size(16)));

// A sample time is a frame count, truncated to 64 bits unsigned. The first cycles after a start
// can carry negative sample times; they map to the ring's end like any other time. NaN, infinities
// and times no 64-bit frame count can hold have no place.
std::optional<UInt32> ring_position(Float64 sample_time) {
  constexpr Float64 k2To63 = 9223372036854775808.0;
  constexpr Float64 k2To64 = 18446744073709551616.0;
  if (sample_time >= 0 && sample_time < k2To64) {
    return static_cast<UInt32>(static_cast<UInt64>(sample_time) % kRingFrames);
  }
  if (!(sample_time > -k2To63 && sample_time < 0)) return std::nullopt;
  const SInt64 frames = static_cast<SInt64>(sample_time) % SInt64{kRingFrames};
  return static_cast<UInt32>(frames < 0 ? frames + SInt64{kRingFrames} : frames);
}

// Calls copy(ring_position, buffer_frame, frames) for each contiguous chunk of the request.
template <class CopyChunk>
void for_each_chunk(UInt32 position, UInt32 frame_count, CopyChunk copy) {
  UInt32 done = 0;
  while (done < frame_count) {
    const UInt32 chunk = std::min(frame_count - done, kRingFrames - position);
    copy(position, done, chunk);
    done += chunk;
    position = 0;
  }
}

}  // namespace

void ring_read_and_clear(Float64 sample_time, UInt32 frame_count, void* buffer) {
  auto* out = static_cast<unsigned char*>(buffer);
  const std::optional<UInt32> start = ring_position(sample_time);
  if (!start) {
    // A time without a place in the ring has nothing recorded: the microphone hears silence.
    std::memset(out, 0, std::size_t{frame_count} * kBytesPerFrame);
    return;
  }
  for_each_chunk(*start, frame_count, [out](UInt32 position, UInt32 first, UInt32 frames) {
    RingFrame* ring = gRing + position;
    RingFrame* const pairs_end = ring + (frames & ~1U);
    unsigned char* target = out + std::size_t{first} * kBytesPerFrame;
    // Frames are taken one atomic at a time but handed to the buffer two at a time, which
    // saves half the buffer's stores.
    for (; ring != pairs_end; ring += 2, target += sizeof(FramePair)) {
      const FramePair pair = {ring[0].load(std::memory_order_relaxed),
                              ring[1].load(std::memory_order_relaxed)};
      ring[0].store(0, std::memory_order_relaxed);
      ring[1].store(0, std::memory_order_relaxed);
      std::memcpy(target, &pair, sizeof pair);
    }
    if ((frames & 1U) != 0) {
      const UInt64 frame = ring->load(std::memory_order_relaxed);
      ring->store(0, std::memory_order_relaxed);
      std::memcpy(target, &frame, kBytesPerFrame);
    }
  });
}

void ring_write(Float64 sample_time, UInt32 frame_count, const void* buffer) {
  const std::optional<UInt32> start = ring_position(sample_time);
  if (!start) return;
  const auto* in = static_cast<const unsigned char*>(buffer);
  for_each_chunk(*start, frame_count, [in](UInt32 position, UInt32 first, UInt32 frames) {
    RingFrame* ring = gRing + position;
    RingFrame* const pairs_end = ring + (frames & ~1U);
    const unsigned char* source = in + std::size_t{first} * kBytesPerFrame;
    for (; ring != pairs_end; ring += 2, source += sizeof(FramePair)) {
      FramePair pair;
      std::memcpy(&pair, source, sizeof pair);
      ring[0].store(pair[0], std::memory_order_relaxed);
      ring[1].store(pair[1], std::memory_order_relaxed);
    }
    if ((frames & 1U) != 0) {
      UInt64 frame = 0;
      std::memcpy(&frame, source, kBytesPerFrame);
      ring->store(frame, std::memory_order_relaxed);
    }
  });
}

void ring_clear() {
  for (RingFrame& frame : gRing) frame.store(0, std::memory_order_relaxed);
}

}  // namespace ombrix::microphone
