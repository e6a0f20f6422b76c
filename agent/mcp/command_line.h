#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ombrix::mcp {

inline constexpr std::string_view kUsage =
    "usage: ombrix-mcp [--password-manager BUNDLE_ID]... [--no-default-password-managers]"
    " [--give-way]\n"
    "Serves the desktop agent's commands as MCP tools on standard input and output.\n"
    "  --password-manager BUNDLE_ID     also treat this app as a password manager (repeatable)\n"
    "  --no-default-password-managers   drop the built-in list of password managers\n"
    "  --give-way                       stop actions when the person uses keyboard or pointer\n";

struct CommandLine {
  // The password-manager set in force: sorted, each once.
  std::vector<std::string> password_managers;
  // Whether actions give way to the person at the computer.
  bool give_way = false;
  bool help = false;
};

// Reads the arguments after the program name; a text saying what is wrong when they are not
// understood.
std::variant<CommandLine, std::string> parse_command_line(std::span<const char* const> arguments);

}  // namespace ombrix::mcp
