// ombrix-chrome-host: relays a browser's native-messaging channel to the Ombrix app's socket.
#include <sysexits.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "host_socket.h"
#include "relay.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("ombrix-chrome-host: started without a socket path\n", stderr);
    return EX_USAGE;
  }
  // A closed peer must show up as a failed write, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  const int socket_fd = connect_host_socket(argv[1]);
  if (socket_fd < 0) {
    std::fprintf(stderr, "ombrix-chrome-host: the Ombrix app is not running (%s)\n",
                 std::strerror(errno));
    return EX_UNAVAILABLE;
  }
  return relay(socket_fd);
}
