#include "mac/native_accessibility.h"

#include <vector>

#include "mac/cf_text.h"
#include "mac/cf_value.h"
#include "ombrix/apple/accessibility.h"

namespace ombrix::mac {
namespace {

static_assert(macos::kAxSuccess == kAXErrorSuccess && macos::kAxNoValue == kAXErrorNoValue &&
              macos::kAxApiDisabled == kAXErrorAPIDisabled &&
              macos::kAxIllegalArgument == kAXErrorIllegalArgument);

AXUIElementRef element_ref(const macos::ElementHandle& element) {
  return static_cast<AXUIElementRef>(element.get());
}

macos::ElementHandle adopt_element(AXUIElementRef element) {
  static const macos::RefCounting counting{retain_cf, release_cf};
  return macos::ElementHandle::adopt(element, counting);
}

}  // namespace

macos::AttributeRead decode_batched_value(CFTypeRef value) {
  if (value == nullptr || CFGetTypeID(value) == CFNullGetTypeID()) {
    return {macos::kAxNoValue, std::nullopt};
  }
  if (CFGetTypeID(value) == AXValueGetTypeID()) {
    const auto box = static_cast<AXValueRef>(value);
    AXError error = kAXErrorSuccess;
    if (AXValueGetType(box) == kAXValueTypeAXError &&
        AXValueGetValue(box, kAXValueTypeAXError, &error)) {
      return {static_cast<macos::AxError>(error), std::nullopt};
    }
  }
  return {macos::kAxSuccess, value_from_cf(value, adapter_conversion())};
}

bool NativeAccessibility::is_process_trusted() {
  return AXIsProcessTrusted();
}

macos::ElementHandle NativeAccessibility::create_application(macos::Pid pid) {
  return adopt_element(AXUIElementCreateApplication(pid));
}

macos::ElementHandle NativeAccessibility::create_system_wide() {
  return adopt_element(AXUIElementCreateSystemWide());
}

macos::AxError NativeAccessibility::set_messaging_timeout(const macos::ElementHandle& element,
                                                          float seconds) {
  return AXUIElementSetMessagingTimeout(element_ref(element), seconds);
}

macos::AttributeRead NativeAccessibility::copy_attribute_value(const macos::ElementHandle& element,
                                                               std::string_view attribute) {
  const CfRef<CFStringRef> name = cf_string_from_utf8(attribute);
  CFTypeRef value = nullptr;
  const AXError error = AXUIElementCopyAttributeValue(element_ref(element), name.get(), &value);
  const CfRef<CFTypeRef> owned =
      CfRef<CFTypeRef>::adopt(error == kAXErrorSuccess ? value : nullptr);
  if (error != kAXErrorSuccess) return {error, std::nullopt};
  if (!owned) return {macos::kAxNoValue, std::nullopt};
  return {macos::kAxSuccess, value_from_cf(owned.get(), adapter_conversion())};
}

std::vector<macos::AttributeRead> NativeAccessibility::copy_multiple_attribute_values(
    const macos::ElementHandle& element, std::span<const std::string> attributes) {
  std::vector<CfRef<CFStringRef>> names;
  std::vector<const void*> name_refs;
  names.reserve(attributes.size());
  for (const std::string& attribute : attributes) {
    names.push_back(cf_string_from_utf8(attribute));
    name_refs.push_back(names.back().get());
  }
  const CfRef<CFArrayRef> request = CfRef<CFArrayRef>::adopt(
      CFArrayCreate(kCFAllocatorDefault, name_refs.data(), static_cast<CFIndex>(name_refs.size()),
                    &kCFTypeArrayCallBacks));
  CFArrayRef values = nullptr;
  const AXError error =
      AXUIElementCopyMultipleAttributeValues(element_ref(element), request.get(), 0, &values);
  const CfRef<CFArrayRef> owned =
      CfRef<CFArrayRef>::adopt(error == kAXErrorSuccess ? values : nullptr);

  std::vector<macos::AttributeRead> reads;
  reads.reserve(attributes.size());
  if (error == kAXErrorNotImplemented) {
    for (const std::string& attribute : attributes) {
      reads.push_back(copy_attribute_value(element, attribute));
    }
    return reads;
  }
  const CFIndex count = owned ? CFArrayGetCount(owned.get()) : 0;
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    if (error != kAXErrorSuccess) {
      reads.push_back({error, std::nullopt});
    } else if (static_cast<CFIndex>(i) < count) {
      reads.push_back(
          decode_batched_value(CFArrayGetValueAtIndex(owned.get(), static_cast<CFIndex>(i))));
    } else {
      // A shorter answer than asked for: the missing positions have no value.
      reads.push_back({macos::kAxNoValue, std::nullopt});
    }
  }
  return reads;
}

macos::AxError NativeAccessibility::set_attribute_value(const macos::ElementHandle& element,
                                                        std::string_view attribute,
                                                        const macos::PlatformValue& value) {
  const CfRef<CFStringRef> name = cf_string_from_utf8(attribute);
  const CfRef<CFTypeRef> platform_value = cf_from_value(value, adapter_conversion());
  if (!name || !platform_value) return macos::kAxFailure;
  return AXUIElementSetAttributeValue(element_ref(element), name.get(), platform_value.get());
}

macos::AxError NativeAccessibility::perform_action(const macos::ElementHandle& element,
                                                   std::string_view action) {
  const CfRef<CFStringRef> name = cf_string_from_utf8(action);
  if (!name) return macos::kAxFailure;
  return AXUIElementPerformAction(element_ref(element), name.get());
}

macos::ElementAtPosition NativeAccessibility::copy_element_at_position(
    const macos::ElementHandle& system_wide, float x, float y) {
  AXUIElementRef found = nullptr;
  const AXError error = AXUIElementCopyElementAtPosition(element_ref(system_wide), x, y, &found);
  macos::ElementHandle element = adopt_element(error == kAXErrorSuccess ? found : nullptr);
  if (error != kAXErrorSuccess) return {error, {}};
  if (!element) return {macos::kAxNoValue, {}};
  return {macos::kAxSuccess, std::move(element)};
}

macos::ElementPid NativeAccessibility::get_pid(const macos::ElementHandle& element) {
  pid_t pid = 0;
  const AXError error = AXUIElementGetPid(element_ref(element), &pid);
  if (error != kAXErrorSuccess) return {error, 0};
  return {macos::kAxSuccess, pid};
}

}  // namespace ombrix::mac
