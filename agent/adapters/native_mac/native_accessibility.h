#pragma once

// The accessibility port over the accessibility API (ApplicationServices),
// through the Apple layer: each method is one API call, with its values
// converted by cf_value.h and every reference it receives released. Element
// handles hold the AXUIElementRef itself.

#include "ombrix/apple/core_foundation.h"
#include "ports/accessibility.h"

namespace ombrix::mac {

class NativeAccessibility final : public desktop::Accessibility {
 public:
  bool is_process_trusted() override;
  desktop::ElementHandle create_application(desktop::Pid pid) override;
  desktop::ElementHandle create_system_wide() override;
  desktop::AxError set_messaging_timeout(const desktop::ElementHandle& element,
                                         float seconds) override;
  desktop::AttributeRead copy_attribute_value(const desktop::ElementHandle& element,
                                              std::string_view attribute) override;
  // One AXUIElementCopyMultipleAttributeValues call, decoded as the API answers
  // it: an AXError value at a position is that attribute's error, CFNull is
  // kAxNoValue, a failed call fails every position. An application that does
  // not implement batched reads (kAXErrorNotImplemented) is read one by one.
  std::vector<desktop::AttributeRead> copy_multiple_attribute_values(
      const desktop::ElementHandle& element, std::span<const std::string> attributes) override;
  desktop::AxError set_attribute_value(const desktop::ElementHandle& element,
                                       std::string_view attribute,
                                       const desktop::PlatformValue& value) override;
  desktop::AxError perform_action(const desktop::ElementHandle& element,
                                  std::string_view action) override;
  desktop::ElementAtPosition copy_element_at_position(const desktop::ElementHandle& system_wide,
                                                      float x, float y) override;
  desktop::ElementPid get_pid(const desktop::ElementHandle& element) override;
  desktop::ElementWindow get_window(const desktop::ElementHandle& element) override;
  // AXObserverCreate with a callback that counts what arrives, its source added to the main
  // run loop (CFRunLoopAddSource), where the agent turns the loop beside the request thread.
  desktop::ObserverCreate create_observer(desktop::Pid pid) override;
  desktop::AxError add_notification(const desktop::ObserverHandle& observer,
                                    const desktop::ElementHandle& element,
                                    std::string_view notification) override;
  std::uint64_t notifications_received(const desktop::ObserverHandle& observer) override;
};

// One position of a batched read as the API gives it.
desktop::AttributeRead decode_batched_value(CFTypeRef value);

}  // namespace ombrix::mac
