#pragma once

#include <cstdio>
#include <string_view>

#include "mcp/server.h"

namespace ombrix::mcp {

// The text of one stdio message: without its line end ("\n", or "\r\n"); blank text when the
// line holds only JSON white space.
std::string_view message_text(std::string_view line);

// Serves messages, one a line, from `input` until it ends or fails; each answer is written to
// `output` as one line and flushed. Stops when an answer cannot be written.
void serve_messages(int input, std::FILE* output, Server& server);

}  // namespace ombrix::mcp
