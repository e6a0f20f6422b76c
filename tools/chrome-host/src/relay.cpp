#include "relay.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {

constexpr std::size_t kBufferBytes = 65536;

// POLLNVAL counts too: a browser that closed a standard stream before starting us would otherwise
// make every poll return at once and the relay spin; the failing read then ends it.
constexpr short kReadable = POLLIN | POLLERR | POLLHUP | POLLNVAL;

bool write_all(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Moves one read's worth from `from` to `to`; false when the relay has to end.
bool move_once(int from, int to, unsigned char* buffer) {
  ssize_t got;
  do {
    got = read(from, buffer, kBufferBytes);
  } while (got < 0 && errno == EINTR);
  return got > 0 && write_all(to, buffer, static_cast<std::size_t>(got));
}

}  // namespace

int relay(int socket_fd) {
  static unsigned char buffer[kBufferBytes];
  pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {socket_fd, POLLIN, 0}};
  for (;;) {
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    // Browser side first, then the socket, at most one read each per pass.
    if (((watched[0].revents & kReadable) != 0 && !move_once(STDIN_FILENO, socket_fd, buffer)) ||
        ((watched[1].revents & kReadable) != 0 && !move_once(socket_fd, STDOUT_FILENO, buffer))) {
      close(socket_fd);
      return 0;
    }
  }
}
