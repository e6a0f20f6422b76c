#pragma once

#include <cstddef>

// Longest socket path the relay accepts: the smallest path field among the platforms it runs
// on holds 104 bytes, and the path must end with a zero byte inside it.
inline constexpr std::size_t kMaxSocketPathBytes = 103;

// Connects a stream socket to the host app's socket at `path`. Returns the descriptor, or -1 with
// errno telling why (ENOENT when the path is empty, ENAMETOOLONG when it is too long; nothing is
// attempted then).
int connect_host_socket(const char* path);
