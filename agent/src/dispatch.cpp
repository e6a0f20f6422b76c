#include "dispatch.h"

#include <string>
#include <variant>

#include "macos/safeguards/password_managers.h"
#include "macos/safeguards/permissions.h"
#include "macos/state/state_command.h"

namespace ombrix {
namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Spelled out for compilers without aggregate deduction.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Answer of a command whose handler has not been built yet.
Outcome not_available(std::string_view name) {
  return AgentError{ErrorCode::kFailed, std::string(name) + " is not available yet"};
}

}  // namespace

Outcome dispatch(AgentContext& context, Command command) {
  return std::visit(Overloaded{
                        [&](ConfigureCommand& configure) -> Outcome {
                          macos::configure(context, configure.password_managers);
                          return json::Value(json::Object{});
                        },
                        [&](PermissionsCommand&) -> Outcome { return macos::permissions(context); },
                        [&](StateCommand& state) { return macos::run_state(context, state); },
                        [&](AppsCommand&) { return not_available("apps"); },
                        [&](ClickCommand&) { return not_available("click"); },
                        [&](DragCommand&) { return not_available("drag"); },
                        [&](ScrollCommand&) { return not_available("scroll"); },
                        [&](TypeCommand&) { return not_available("type"); },
                        [&](KeyCommand&) { return not_available("key"); },
                        [&](PressCommand&) { return not_available("press"); },
                        [&](SetValueCommand&) { return not_available("setValue"); },
                        [&](OpenCommand&) { return not_available("open"); },
                        [&](ActivateCommand&) { return not_available("activate"); },
                    },
                    command);
}

}  // namespace ombrix
