// Copying between I/O buffers and gRing. A frame's place in the ring is its sample time modulo
// the ring's length; a request walks the ring in at most two chunks around its end. Each frame is
// one relaxed atomic, so the microphone's and the feed's I/O threads never block each other and
// never see half a frame.
#pragma once

#include "ombrix/apple/audio_server_plugin.h"

namespace ombrix::microphone {

// Copies `frame_count` frames starting at `sample_time` into `buffer` and zeroes them in the ring,
// so that every frame is heard once. A sample time with no place in the ring gives silence.
void ring_read_and_clear(Float64 sample_time, UInt32 frame_count, void* buffer);

// Overwrites `frame_count` frames starting at `sample_time` with those of `buffer`; a sample time
// with no place in the ring drops them.
void ring_write(Float64 sample_time, UInt32 frame_count, const void* buffer);

void ring_clear();

}  // namespace ombrix::microphone
