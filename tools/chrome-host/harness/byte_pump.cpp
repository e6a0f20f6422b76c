#include "byte_pump.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

namespace {

void make_non_blocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

bool done(const Outgoing& out) {
  return out.sent >= out.total;
}
bool done(const Incoming& in) {
  return in.ended || in.received >= in.expected;
}

// False when the write failed for good.
bool write_some(Outgoing& out) {
  const std::size_t offset = out.sent % out.pattern.size();
  const std::size_t size = std::min(out.pattern.size() - offset, out.total - out.sent);
  const ssize_t written = write(out.fd, out.pattern.data() + offset, size);
  if (written > 0) out.sent += static_cast<std::size_t>(written);
  return written > 0 || errno == EAGAIN || errno == EINTR;
}

void read_some(Incoming& in, std::vector<unsigned char>& buffer) {
  const std::size_t wanted = std::min(buffer.size(), in.expected - in.received);
  const ssize_t got = read(in.fd, buffer.data(), wanted);
  if (got > 0) {
    if (in.kept != nullptr) in.kept->insert(in.kept->end(), buffer.data(), buffer.data() + got);
    in.received += static_cast<std::size_t>(got);
  } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
    in.ended = true;
  }
}

}  // namespace

bool pump(std::span<Outgoing> outgoing, std::span<Incoming> incoming, const PumpOptions& options) {
  for (const Outgoing& out : outgoing) make_non_blocking(out.fd);
  for (const Incoming& in : incoming) make_non_blocking(in.fd);
  std::vector<unsigned char> buffer(options.read_chunk);
  const auto deadline = std::chrono::steady_clock::now() + options.limit;
  for (;;) {
    std::vector<pollfd> waiting;
    for (const Outgoing& out : outgoing) {
      if (!done(out)) waiting.push_back({out.fd, POLLOUT, 0});
    }
    for (const Incoming& in : incoming) {
      if (!done(in)) waiting.push_back({in.fd, POLLIN, 0});
    }
    if (waiting.empty()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (poll(waiting.data(), waiting.size(), 100) < 0 && errno != EINTR) return false;
    for (Outgoing& out : outgoing) {
      if (!done(out) && !write_some(out)) return false;
    }
    for (Incoming& in : incoming) {
      if (!done(in)) read_some(in, buffer);
    }
    if (options.between_rounds) options.between_rounds();
  }
}

std::vector<unsigned char> patterned_bytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<unsigned char> bytes(size);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(generator());
  return bytes;
}
