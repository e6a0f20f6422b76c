#include "protocol/command.h"

namespace ombrix {

std::optional<std::size_t> command_index(std::string_view name) {
  for (std::size_t index = 0; index < kCommandNames.size(); ++index) {
    if (kCommandNames[index] == name) return index;
  }
  return std::nullopt;
}

std::string_view command_name(const Command& command) {
  return kCommandNames[command.index()];
}

}  // namespace ombrix
