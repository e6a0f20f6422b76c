// Preloaded into a program under test: every other read, write and poll fails with EINTR before
// doing anything, and a write moves at most kWriteCap bytes, so that the program's retry and
// partial-write paths run on every transfer instead of only under rare timing.
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace {

constexpr std::size_t kWriteCap = 1000;

template <typename Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// True on the first, third, fifth... call.
bool interrupt(unsigned& calls) {
  if (calls++ % 2 != 0) return false;
  errno = EINTR;
  return true;
}

unsigned reads;
unsigned writes;
unsigned polls;

}  // namespace

extern "C" ssize_t read(int fd, void* data, std::size_t size) {
  static const auto real = next_definition<ssize_t (*)(int, void*, std::size_t)>("read");
  return interrupt(reads) ? -1 : real(fd, data, size);
}

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  static const auto real = next_definition<ssize_t (*)(int, const void*, std::size_t)>("write");
  return interrupt(writes) ? -1 : real(fd, data, std::min(size, kWriteCap));
}

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
  static const auto real = next_definition<int (*)(pollfd*, nfds_t, int)>("poll");
  return interrupt(polls) ? -1 : real(fds, count, timeout);
}
