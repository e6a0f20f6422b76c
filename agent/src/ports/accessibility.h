#pragma once

// The accessibility service as the agent uses it: one method per platform call,
// in the Mac's accessibility vocabulary (AX roles, attributes, actions and error
// numbers), which the desktop logic speaks. Every backend translates into it: the
// native Mac adapters pass it through, the simulated Mac speaks it natively, and
// the Linux desktop maps AT-SPI roles, states and actions onto it.
//
// Like every port it holds no rules of our own. Elements are owned handles; attribute values keep
// their platform kinds; every call that can fail gives the platform's AXError number so that
// callers decide what a failure means. Calls block the request thread until the service answers;
// one call is one round trip to the application, and the batched read asks for several attributes
// in one round trip.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ports/handle.h"
#include "ports/platform_types.h"
#include "ports/platform_value.h"

namespace ombrix::desktop {

// AXError numbers; any other nonzero number is a failure too.
using AxError = std::int32_t;
inline constexpr AxError kAxSuccess = 0;
inline constexpr AxError kAxFailure = -25200;
inline constexpr AxError kAxIllegalArgument = -25201;
inline constexpr AxError kAxInvalidElement = -25202;
inline constexpr AxError kAxCannotComplete = -25204;
inline constexpr AxError kAxAttributeUnsupported = -25205;
inline constexpr AxError kAxActionUnsupported = -25206;
inline constexpr AxError kAxNotificationUnsupported = -25207;
inline constexpr AxError kAxNotImplemented = -25208;
inline constexpr AxError kAxApiDisabled = -25211;
inline constexpr AxError kAxNoValue = -25212;

// A copied attribute: error kAxSuccess with a value, or a failure without one.
struct AttributeRead {
  AxError error = kAxSuccess;
  std::optional<PlatformValue> value;
};

struct ElementAtPosition {
  AxError error = kAxSuccess;
  ElementHandle element;  // empty unless error is kAxSuccess
};

struct ElementPid {
  AxError error = kAxSuccess;
  Pid pid = 0;
};

struct ObserverCreate {
  AxError error = kAxSuccess;
  ObserverHandle observer;  // empty unless error is kAxSuccess
};

struct ElementWindow {
  AxError error = kAxSuccess;
  WindowId window = 0;
};

class Accessibility {
 public:
  virtual ~Accessibility() = default;

  // AXIsProcessTrusted; never prompts.
  virtual bool is_process_trusted() = 0;
  // AXUIElementCreateApplication; empty when the platform gives none.
  virtual ElementHandle create_application(Pid pid) = 0;
  // AXUIElementCreateSystemWide; empty when the platform gives none.
  virtual ElementHandle create_system_wide() = 0;
  // AXUIElementSetMessagingTimeout.
  virtual AxError set_messaging_timeout(const ElementHandle& element, float seconds) = 0;
  // AXUIElementCopyAttributeValue.
  virtual AttributeRead copy_attribute_value(const ElementHandle& element,
                                             std::string_view attribute) = 0;
  // AXUIElementCopyMultipleAttributeValues: one read per name, in order, in one
  // round trip; a failed attribute gives its error and no value.
  virtual std::vector<AttributeRead> copy_multiple_attribute_values(
      const ElementHandle& element, std::span<const std::string> attributes) = 0;
  // copy_multiple_attribute_values of each element, `reads[i]` for `elements[i]`; a platform
  // whose calls can travel together asks for all of them in one round trip.
  virtual std::vector<std::vector<AttributeRead>> copy_multiple_attribute_values_of_each(
      std::span<const ElementHandle> elements, std::span<const std::string> attributes) {
    std::vector<std::vector<AttributeRead>> reads;
    reads.reserve(elements.size());
    for (const ElementHandle& element : elements) {
      reads.push_back(copy_multiple_attribute_values(element, attributes));
    }
    return reads;
  }
  // copy_attribute_value of each element, likewise.
  virtual std::vector<AttributeRead> copy_attribute_value_of_each(
      std::span<const ElementHandle> elements, std::string_view attribute) {
    std::vector<AttributeRead> reads;
    reads.reserve(elements.size());
    for (const ElementHandle& element : elements) {
      reads.push_back(copy_attribute_value(element, attribute));
    }
    return reads;
  }
  // AXUIElementSetAttributeValue with a boolean, a string, or a point or size value.
  virtual AxError set_attribute_value(const ElementHandle& element, std::string_view attribute,
                                      const PlatformValue& value) = 0;
  // AXUIElementPerformAction.
  virtual AxError perform_action(const ElementHandle& element, std::string_view action) = 0;
  // AXUIElementCopyElementAtPosition on the system-wide element.
  virtual ElementAtPosition copy_element_at_position(const ElementHandle& system_wide, float x,
                                                     float y) = 0;
  // AXUIElementGetPid.
  virtual ElementPid get_pid(const ElementHandle& element) = 0;
  // _AXUIElementGetWindow: the window-server number of a window element.
  virtual ElementWindow get_window(const ElementHandle& element) = 0;
  // AXObserverCreate, its run-loop source on the main run loop, which delivers the
  // notifications while the request thread goes on; releasing the handle stops them.
  virtual ObserverCreate create_observer(Pid pid) = 0;
  // AXObserverAddNotification: from now on `notification` from `element` reaches the observer.
  virtual AxError add_notification(const ObserverHandle& observer, const ElementHandle& element,
                                   std::string_view notification) = 0;
  // How many notifications have reached the observer so far; no call to the application.
  virtual std::uint64_t notifications_received(const ObserverHandle& observer) = 0;
};

}  // namespace ombrix::desktop
