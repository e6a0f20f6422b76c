// ombrix-chrome-host: relays a browser's native-messaging channel to the Ombrix app's socket.
#include <sysexits.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "host_socket.h"
#include "program_info.h"
#include "relay.h"

namespace {

constexpr char kUsage[] =
    "usage: ombrix-chrome-host SOCKET_PATH [ARGUMENT...]\n"
    "Relays a browser's native messages between standard input and output and the Ombrix app's\n"
    "Unix socket at SOCKET_PATH, unchanged in both directions; further arguments are ignored.\n"
    "The browser starts it through the launcher that tools/chrome-host/install registers.\n"
    "Exit status: 0 when either side ended, 1 when waiting failed, 64 without a socket path,\n"
    "69 when the socket cannot be reached.\n";

}  // namespace

int main(int argc, char** argv) {
  // Only as the sole argument: the launcher always passes an absolute socket path.
  if (const auto answered =
          ombrix::answer_help_or_version(argc, argv, "ombrix-chrome-host", kUsage)) {
    return *answered;
  }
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
