#pragma once

// The accessibility port over the accessibility API (ApplicationServices),
// through the Apple layer: each method is one API call, with its values
// converted by cf_value.h and every reference it receives released. Element
// handles hold the AXUIElementRef itself.

#include "macos/accessibility.h"
#include "ombrix/apple/core_foundation.h"

namespace ombrix::mac {

class NativeAccessibility final : public macos::Accessibility {
 public:
  bool is_process_trusted() override;
  macos::ElementHandle create_application(macos::Pid pid) override;
  macos::ElementHandle create_system_wide() override;
  macos::AxError set_messaging_timeout(const macos::ElementHandle& element, float seconds) override;
  macos::AttributeRead copy_attribute_value(const macos::ElementHandle& element,
                                            std::string_view attribute) override;
  // One AXUIElementCopyMultipleAttributeValues call, decoded as the API answers
  // it: an AXError value at a position is that attribute's error, CFNull is
  // kAxNoValue, a failed call fails every position. An application that does
  // not implement batched reads (kAXErrorNotImplemented) is read one by one.
  std::vector<macos::AttributeRead> copy_multiple_attribute_values(
      const macos::ElementHandle& element, std::span<const std::string> attributes) override;
  macos::AxError set_attribute_value(const macos::ElementHandle& element,
                                     std::string_view attribute,
                                     const macos::PlatformValue& value) override;
  macos::AxError perform_action(const macos::ElementHandle& element,
                                std::string_view action) override;
  macos::ElementAtPosition copy_element_at_position(const macos::ElementHandle& system_wide,
                                                    float x, float y) override;
  macos::ElementPid get_pid(const macos::ElementHandle& element) override;
};

// One position of a batched read as the API gives it.
macos::AttributeRead decode_batched_value(CFTypeRef value);

}  // namespace ombrix::mac
