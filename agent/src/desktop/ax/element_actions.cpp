#include "desktop/ax/element_actions.h"

#include <string>
#include <utility>

#include "desktop/ax/element_references.h"
#include "desktop/safeguards/guard.h"
#include "ports/ax_names.h"

namespace ombrix::desktop {
namespace {

// Each action call waits at most this long for the application's answer. An application
// that opens a menu or a sheet from the action answers only once that closes; at the
// platform's default of about 6 s the agent would sit that long on every such press.
constexpr float kActionTimeoutSeconds = 1.0F;

// The call went out but no answer came in time (the application is busy, or still inside
// the action): it may well have been carried out, so it is no refusal a host should retry.
Outcome answer(AxError result, std::string_view refusal) {
  if (result == kAxSuccess) return json::Value(json::Object{});
  if (result == kAxCannotComplete) {
    json::Object unconfirmed;
    unconfirmed.set("unconfirmed", true);
    return json::Value(std::move(unconfirmed));
  }
  return AgentError{ErrorCode::kFailed, std::string(refusal) + "(" + std::to_string(result) + ")"};
}

// The element's timeout is set on the snapshot's own element object, which no other call
// uses.
const ElementHandle& bounded(Accessibility& accessibility, const ElementHandle& element) {
  accessibility.set_messaging_timeout(element, kActionTimeoutSeconds);
  return element;
}

}  // namespace

Outcome press(AgentContext& context, const PressCommand& command) {
  auto resolved = resolve_element(context, command.element, command.snapshot);
  if (!resolved.ok()) return std::move(resolved).error();
  // No point and no process: the guard tests the frontmost application.
  if (auto refusal = guard_action(context, std::nullopt, std::nullopt)) return std::move(*refusal);
  const ElementHandle& element = *resolved.value();
  if (auto refusal = guard_element(context, element)) return std::move(*refusal);
  Accessibility& accessibility = context.platform.accessibility;
  const AxError result =
      accessibility.perform_action(bounded(accessibility, element), ax_action::kPress);
  return answer(result, "The element did not accept a press ");
}

Outcome set_value(AgentContext& context, const SetValueCommand& command) {
  auto resolved = resolve_element(context, command.element, command.snapshot);
  if (!resolved.ok()) return std::move(resolved).error();
  if (auto refusal = guard_action(context, std::nullopt, std::nullopt)) return std::move(*refusal);
  const ElementHandle& element = *resolved.value();
  if (auto refusal = guard_element(context, element)) return std::move(*refusal);
  Accessibility& accessibility = context.platform.accessibility;
  const AxError result = accessibility.set_attribute_value(
      bounded(accessibility, element), ax_attribute::kValue, PlatformValue(command.value));
  return answer(result, "That element's value cannot be set ");
}

}  // namespace ombrix::desktop
