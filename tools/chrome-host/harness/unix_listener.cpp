#include "unix_listener.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

UniqueFd bound_socket(const std::string& path) {
  sockaddr_un address;
  std::memset(&address, 0, sizeof address);
  if (path.size() >= sizeof address.sun_path) throw std::invalid_argument("socket path too long");
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM, 0));
  if (!fd.valid() ||
      bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::system_error(errno, std::generic_category(), "bind " + path);
  }
  return fd;
}

}  // namespace

UnixListener::UnixListener(std::string path) : path_(std::move(path)), fd_(bound_socket(path_)) {
  if (listen(fd_.get(), 8) != 0) throw std::system_error(errno, std::generic_category(), "listen");
}

UniqueFd UnixListener::accept(std::chrono::milliseconds limit) {
  pollfd waiting{fd_.get(), POLLIN, 0};
  if (poll(&waiting, 1, static_cast<int>(limit.count())) <= 0) return UniqueFd();
  return UniqueFd(::accept(fd_.get(), nullptr, nullptr));
}

UniqueFd bind_without_listening(const std::string& path) {
  return bound_socket(path);
}
