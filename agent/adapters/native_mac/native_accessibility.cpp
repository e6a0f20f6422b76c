#include "adapters/native_mac/native_accessibility.h"

#include <atomic>
#include <vector>

#include "adapters/native_mac/cf_text.h"
#include "adapters/native_mac/cf_value.h"
#include "adapters/native_mac/main_thread.h"
#include "ombrix/apple/accessibility.h"

namespace ombrix::mac {
namespace {

static_assert(desktop::kAxSuccess == kAXErrorSuccess && desktop::kAxNoValue == kAXErrorNoValue &&
              desktop::kAxApiDisabled == kAXErrorAPIDisabled &&
              desktop::kAxIllegalArgument == kAXErrorIllegalArgument);

AXUIElementRef element_ref(const desktop::ElementHandle& element) {
  return static_cast<AXUIElementRef>(element.get());
}

desktop::ElementHandle adopt_element(AXUIElementRef element) {
  static const desktop::RefCounting counting{retain_cf, release_cf};
  return desktop::ElementHandle::adopt(element, counting);
}

// An observer handle's reference: the AXObserverRef and the count its callback keeps. The
// callback runs on the main run loop, so the last release happens there too: once the observer
// is released (which takes its source off the run loop) no callback can reach the count.
struct NativeObserver {
  AXObserverRef observer = nullptr;
  std::atomic<std::uint64_t> received{0};
  std::atomic<long> references{1};
};

NativeObserver& observer_of(const desktop::ObserverHandle& handle) {
  return *static_cast<NativeObserver*>(const_cast<void*>(handle.get()));
}

void count_notification(AXObserverRef, AXUIElementRef, CFStringRef, void* refcon) {
  static_cast<NativeObserver*>(refcon)->received.fetch_add(1, std::memory_order_relaxed);
}

void retain_observer(const void* ref) noexcept {
  ++static_cast<NativeObserver*>(const_cast<void*>(ref))->references;
}

void release_observer(const void* ref) noexcept {
  auto* state = static_cast<NativeObserver*>(const_cast<void*>(ref));
  if (--state->references > 0) return;
  auto finish = [state] {
    CFRelease(state->observer);
    delete state;
  };
  on_main_thread(finish);
}

}  // namespace

desktop::AttributeRead decode_batched_value(CFTypeRef value) {
  if (value == nullptr || CFGetTypeID(value) == CFNullGetTypeID()) {
    return {desktop::kAxNoValue, std::nullopt};
  }
  if (CFGetTypeID(value) == AXValueGetTypeID()) {
    const auto box = static_cast<AXValueRef>(value);
    AXError error = kAXErrorSuccess;
    if (AXValueGetType(box) == kAXValueTypeAXError &&
        AXValueGetValue(box, kAXValueTypeAXError, &error)) {
      return {static_cast<desktop::AxError>(error), std::nullopt};
    }
  }
  return {desktop::kAxSuccess, value_from_cf(value, adapter_conversion())};
}

bool NativeAccessibility::is_process_trusted() {
  return AXIsProcessTrusted();
}

desktop::ElementHandle NativeAccessibility::create_application(desktop::Pid pid) {
  return adopt_element(AXUIElementCreateApplication(pid));
}

desktop::ElementHandle NativeAccessibility::create_system_wide() {
  return adopt_element(AXUIElementCreateSystemWide());
}

desktop::AxError NativeAccessibility::set_messaging_timeout(const desktop::ElementHandle& element,
                                                            float seconds) {
  return AXUIElementSetMessagingTimeout(element_ref(element), seconds);
}

desktop::AttributeRead NativeAccessibility::copy_attribute_value(
    const desktop::ElementHandle& element, std::string_view attribute) {
  const CfRef<CFStringRef> name = cf_string_from_utf8(attribute);
  CFTypeRef value = nullptr;
  const AXError error = AXUIElementCopyAttributeValue(element_ref(element), name.get(), &value);
  const CfRef<CFTypeRef> owned =
      CfRef<CFTypeRef>::adopt(error == kAXErrorSuccess ? value : nullptr);
  if (error != kAXErrorSuccess) return {error, std::nullopt};
  if (!owned) return {desktop::kAxNoValue, std::nullopt};
  return {desktop::kAxSuccess, value_from_cf(owned.get(), adapter_conversion())};
}

std::vector<desktop::AttributeRead> NativeAccessibility::copy_multiple_attribute_values(
    const desktop::ElementHandle& element, std::span<const std::string> attributes) {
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

  std::vector<desktop::AttributeRead> reads;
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
      reads.push_back({desktop::kAxNoValue, std::nullopt});
    }
  }
  return reads;
}

desktop::AxError NativeAccessibility::set_attribute_value(const desktop::ElementHandle& element,
                                                          std::string_view attribute,
                                                          const desktop::PlatformValue& value) {
  const CfRef<CFStringRef> name = cf_string_from_utf8(attribute);
  const CfRef<CFTypeRef> platform_value = cf_from_value(value, adapter_conversion());
  if (!name || !platform_value) return desktop::kAxFailure;
  return AXUIElementSetAttributeValue(element_ref(element), name.get(), platform_value.get());
}

desktop::AxError NativeAccessibility::perform_action(const desktop::ElementHandle& element,
                                                     std::string_view action) {
  const CfRef<CFStringRef> name = cf_string_from_utf8(action);
  if (!name) return desktop::kAxFailure;
  return AXUIElementPerformAction(element_ref(element), name.get());
}

desktop::ElementAtPosition NativeAccessibility::copy_element_at_position(
    const desktop::ElementHandle& system_wide, float x, float y) {
  AXUIElementRef found = nullptr;
  const AXError error = AXUIElementCopyElementAtPosition(element_ref(system_wide), x, y, &found);
  desktop::ElementHandle element = adopt_element(error == kAXErrorSuccess ? found : nullptr);
  if (error != kAXErrorSuccess) return {error, {}};
  if (!element) return {desktop::kAxNoValue, {}};
  return {desktop::kAxSuccess, std::move(element)};
}

desktop::ElementPid NativeAccessibility::get_pid(const desktop::ElementHandle& element) {
  pid_t pid = 0;
  const AXError error = AXUIElementGetPid(element_ref(element), &pid);
  if (error != kAXErrorSuccess) return {error, 0};
  return {desktop::kAxSuccess, pid};
}

desktop::ElementWindow NativeAccessibility::get_window(const desktop::ElementHandle& element) {
  CGWindowID window = 0;
  const AXError error = _AXUIElementGetWindow(element_ref(element), &window);
  if (error != kAXErrorSuccess) return {error, 0};
  return {desktop::kAxSuccess, window};
}

desktop::ObserverCreate NativeAccessibility::create_observer(desktop::Pid pid) {
  static const desktop::RefCounting counting{retain_observer, release_observer};
  AXObserverRef observer = nullptr;
  const AXError error = AXObserverCreate(pid, count_notification, &observer);
  if (error != kAXErrorSuccess || observer == nullptr) {
    return {error != kAXErrorSuccess ? error : desktop::kAxFailure, {}};
  }
  CFRunLoopAddSource(CFRunLoopGetMain(), AXObserverGetRunLoopSource(observer),
                     kCFRunLoopDefaultMode);
  auto* state = new NativeObserver;
  state->observer = observer;
  return {desktop::kAxSuccess, desktop::ObserverHandle::adopt(state, counting)};
}

desktop::AxError NativeAccessibility::add_notification(const desktop::ObserverHandle& observer,
                                                       const desktop::ElementHandle& element,
                                                       std::string_view notification) {
  const CfRef<CFStringRef> name = cf_string_from_utf8(notification);
  if (!name) return desktop::kAxFailure;
  NativeObserver& state = observer_of(observer);
  return AXObserverAddNotification(state.observer, element_ref(element), name.get(), &state);
}

std::uint64_t NativeAccessibility::notifications_received(const desktop::ObserverHandle& observer) {
  return observer_of(observer).received.load(std::memory_order_relaxed);
}

}  // namespace ombrix::mac
