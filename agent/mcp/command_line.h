#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ombrix::mcp {

// Bundle identifiers that their makers publish for their password managers on the Mac
// (sources in docs/mcp.md). An MCP client cannot be trusted to name them, so they are in force
// unless the command line says otherwise.
inline constexpr std::array<std::string_view, 3> kBuiltInPasswordManagers = {
    "com.1password.1password",     // 1Password 8
    "com.agilebits.onepassword7",  // 1Password 7
    "com.bitwarden.desktop",       // Bitwarden
};

inline constexpr std::string_view kUsage =
    "usage: ombrix-mcp [--password-manager BUNDLE_ID]... [--no-default-password-managers]\n"
    "Serves the desktop agent's commands as MCP tools on standard input and output.\n"
    "  --password-manager BUNDLE_ID     also treat this app as a password manager (repeatable)\n"
    "  --no-default-password-managers   drop the built-in list of password managers\n";

struct CommandLine {
  // The password-manager set in force: sorted, each once.
  std::vector<std::string> password_managers;
  bool help = false;
};

// Reads the arguments after the program name; a text saying what is wrong when they are not
// understood.
std::variant<CommandLine, std::string> parse_command_line(std::span<const char* const> arguments);

}  // namespace ombrix::mcp
