#include "dispatch.h"

#include <string>
#include <variant>

#include "macos/apps/app_commands.h"
#include "macos/ax/element_actions.h"
#include "macos/input/keyboard_actions.h"
#include "macos/input/pointer_actions.h"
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

}  // namespace

Outcome dispatch(AgentContext& context, Command command) {
  return std::visit(
      Overloaded{
          [&](ConfigureCommand& configure) -> Outcome {
            macos::configure(context, configure.password_managers);
            return json::Value(json::Object{});
          },
          [&](PermissionsCommand&) -> Outcome { return macos::permissions(context); },
          [&](StateCommand& state) { return macos::run_state(context, state); },
          [&](AppsCommand&) { return macos::apps(context); },
          [&](ClickCommand& click) { return macos::click(context, click); },
          [&](DragCommand& drag) { return macos::drag(context, drag); },
          [&](ScrollCommand& scroll) { return macos::scroll(context, scroll); },
          [&](TypeCommand& typing) { return macos::type(context, typing); },
          [&](KeyCommand& key) { return macos::key(context, key); },
          [&](PressCommand& press) { return macos::press(context, press); },
          [&](SetValueCommand& set_value) { return macos::set_value(context, set_value); },
          [&](OpenCommand& open) { return macos::open(context, open); },
          [&](ActivateCommand& activate) { return macos::activate(context, activate); },
      },
      command);
}

}  // namespace ombrix
