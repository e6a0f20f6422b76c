#include "mcp/command_line.h"

#include <algorithm>

#include "mcp/built_in_password_managers.h"

namespace ombrix::mcp {

std::variant<CommandLine, std::string> parse_command_line(std::span<const char* const> arguments) {
  CommandLine command_line;
  std::vector<std::string> added;
  bool built_in = true;
  constexpr std::string_view kOption = "--password-manager";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      command_line.help = true;
    } else if (argument == "--give-way") {
      command_line.give_way = true;
    } else if (argument == "--no-default-password-managers") {
      built_in = false;
    } else if (argument == kOption) {
      if (i + 1 == arguments.size()) return std::string(kOption) + " needs a bundle identifier";
      added.emplace_back(arguments[++i]);
    } else if (argument.starts_with(kOption) && argument[kOption.size()] == '=') {
      added.emplace_back(argument.substr(kOption.size() + 1));
    } else {
      return "unknown argument " + std::string(argument);
    }
  }
  if (built_in) {
    for (const KnownPasswordManager& known : kBuiltInPasswordManagers)
      added.emplace_back(known.bundle_id);
  }
  std::sort(added.begin(), added.end());
  added.erase(std::unique(added.begin(), added.end()), added.end());
  command_line.password_managers = std::move(added);
  return command_line;
}

}  // namespace ombrix::mcp
