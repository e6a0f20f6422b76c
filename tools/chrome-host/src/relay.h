#pragma once

// Copies bytes between the browser (standard input and output) and the connected socket until
// either side ends. Returns the process exit code: 0 when a side ended or a read or write failed,
// 1 when waiting for input failed.
int relay(int socket_fd);
