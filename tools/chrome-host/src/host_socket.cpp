#include "host_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

static_assert(sizeof(sockaddr_un::sun_path) > kMaxSocketPathBytes);

namespace {

void close_keeping_errno(int fd) {
  const int saved = errno;
  close(fd);
  errno = saved;
}

// A browser may start the relay with a standard stream closed; the socket would then take that
// descriptor and the relay would copy the host app's bytes back into its own socket.
int move_off_standard_streams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD, STDERR_FILENO + 1);
  close_keeping_errno(fd);
  return moved;
}

}  // namespace

int connect_host_socket(const char* path) {
  const std::size_t length = std::strlen(path);
  // An all-zero path field names, on Linux, an abstract socket that any local process can bind;
  // an empty path is a missing file, as everywhere else in the file system.
  if (length == 0) {
    errno = ENOENT;
    return -1;
  }
  if (length > kMaxSocketPathBytes) {
    errno = ENAMETOOLONG;
    return -1;
  }
  sockaddr_un address;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path, length);

  const int fd = move_off_standard_streams(socket(AF_UNIX, SOCK_STREAM, 0));
  if (fd < 0) return -1;
  // The whole structure's size: the zero-filled tail always terminates the path.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close_keeping_errno(fd);
    return -1;
  }
  return fd;
}
