#include "dispatch.h"

#include <string>
#include <variant>

#include "desktop/apps/app_actions.h"
#include "desktop/apps/app_commands.h"
#include "desktop/ax/element_actions.h"
#include "desktop/clipboard/clipboard_command.h"
#include "desktop/input/keyboard_actions.h"
#include "desktop/input/pointer_actions.h"
#include "desktop/menus/menu_command.h"
#include "desktop/menus/menu_extras.h"
#include "desktop/safeguards/give_way.h"
#include "desktop/safeguards/password_managers.h"
#include "desktop/safeguards/permissions.h"
#include "desktop/state/find_command.h"
#include "desktop/state/state_command.h"
#include "desktop/state/wait_command.h"
#include "desktop/windows/window_command.h"
#include "protocol/version_result.h"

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
  desktop::begin_request(context);
  return std::visit(
      Overloaded{
          [&](ConfigureCommand& configure) -> Outcome {
            if (!configure.password_managers.empty() || !configure.give_way) {
              desktop::configure(context, configure.password_managers);
            }
            if (configure.give_way) context.person_activity.give_way = *configure.give_way;
            return json::Value(json::Object{});
          },
          [&](PermissionsCommand&) -> Outcome { return desktop::permissions(context); },
          [&](StateCommand& state) { return desktop::run_state(context, state); },
          [&](AppsCommand&) { return desktop::apps(context); },
          [&](ClickCommand& click) { return desktop::click(context, click); },
          [&](DragCommand& drag) { return desktop::drag(context, drag); },
          [&](ScrollCommand& scroll) { return desktop::scroll(context, scroll); },
          [&](TypeCommand& typing) { return desktop::type(context, typing); },
          [&](KeyCommand& key) { return desktop::key(context, key); },
          [&](PressCommand& press) { return desktop::press(context, press); },
          [&](SetValueCommand& set_value) { return desktop::set_value(context, set_value); },
          [&](OpenCommand& open) { return desktop::open(context, open); },
          [&](ActivateCommand& activate) { return desktop::activate(context, activate); },
          [&](WaitCommand& wait) { return desktop::run_wait(context, wait); },
          [&](WindowCommand& window) { return desktop::window(context, window); },
          [&](MenuCommand& menu) { return desktop::menu(context, menu); },
          [&](MenuExtrasCommand& extras) { return desktop::menu_extras(context, extras); },
          [&](ClipboardCommand& clipboard) { return desktop::clipboard(context, clipboard); },
          [&](FindCommand& find) { return desktop::run_find(context, find); },
          [&](MoveCommand& move) { return desktop::move(context, move); },
          [&](QuitCommand& quit) { return desktop::quit(context, quit); },
          [&](HideCommand& hide) { return desktop::hide(context, hide); },
          [&](UnhideCommand& unhide) { return desktop::unhide(context, unhide); },
          [&](VersionCommand&) -> Outcome { return version_result(); },
      },
      command);
}

}  // namespace ombrix
