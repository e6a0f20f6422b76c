#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

// Bytes to write to `fd`: `pattern` repeated until `total` bytes have gone out.
struct Outgoing {
  int fd;
  std::span<const unsigned char> pattern;
  std::size_t total;
  std::size_t sent = 0;
};

// Bytes to read from `fd` until `expected` have arrived or it ends; kept in `kept` when given.
struct Incoming {
  int fd;
  std::size_t expected;
  std::vector<unsigned char>* kept = nullptr;
  std::size_t received = 0;
  bool ended = false;
};

struct PumpOptions {
  std::chrono::milliseconds limit = std::chrono::seconds(30);
  std::size_t read_chunk = 256 * 1024;  // a small value makes a slow reader
  std::function<void()> between_rounds;
};

// Moves all of them at once from one thread, so that neither direction can stall the other.
// The descriptors are made non-blocking. False when the time limit passed or a write failed.
bool pump(std::span<Outgoing> outgoing, std::span<Incoming> incoming,
          const PumpOptions& options = {});

// `size` bytes that do not repeat with any short period, so shifted or lost chunks show up.
std::vector<unsigned char> patterned_bytes(std::size_t size, unsigned seed);
