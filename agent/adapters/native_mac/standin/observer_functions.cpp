// Accessibility observers answered by the simulated Mac, and the one run loop they are added
// to. Off Apple the run loop turns nowhere: a notification the simulated Mac posts (each timed
// change) calls back, at once and on the calling thread, every registration of every observer
// whose source was added to it, as the main run loop would.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "adapters/native_mac/cf_ref.h"
#include "adapters/native_mac/cf_text.h"
#include "adapters/native_mac/standin/simulated_mac_binding.h"
#include "adapters/native_mac/standin/standin_objects.h"

struct __CFRunLoopSource {
  bool scheduled = false;
};

struct __CFRunLoop {};

struct __AXObserver {
  OmbrixCFObject header;
  ombrix::desktop::ObserverHandle observer;
  AXObserverCallback callback;
  __CFRunLoopSource source;
  struct Registration {
    ombrix::mac::CfRef<AXUIElementRef> element;
    std::string notification;
    void* refcon;
  };
  std::vector<Registration> registrations;
};

namespace ombrix::standin {
namespace {

std::mutex observers_lock;
std::vector<__AXObserver*> observers;  // every one alive

void finalize_observer(const OmbrixCFObject* object) {
  auto* observer = reinterpret_cast<__AXObserver*>(const_cast<OmbrixCFObject*>(object));
  {
    const std::lock_guard lock(observers_lock);
    observers.erase(std::find(observers.begin(), observers.end(), observer));
  }
  delete observer;
}

__CFRunLoop main_loop;

}  // namespace

void deliver_notification() {
  const std::lock_guard lock(observers_lock);
  for (__AXObserver* observer : observers) {
    if (!observer->source.scheduled) continue;
    for (const __AXObserver::Registration& registration : observer->registrations) {
      const mac::CfRef<CFStringRef> name = mac::cf_string_from_utf8(registration.notification);
      observer->callback(observer, registration.element.get(), name.get(), registration.refcon);
    }
  }
}

}  // namespace ombrix::standin

using ombrix::standin::bound_mac;

extern "C" {

const CFRunLoopMode kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");

CFRunLoopRef CFRunLoopGetMain(void) {
  return &ombrix::standin::main_loop;
}

void CFRunLoopAddSource(CFRunLoopRef, CFRunLoopSourceRef source, CFRunLoopMode) {
  if (source != nullptr) source->scheduled = true;
}

CFTypeID AXObserverGetTypeID(void) {
  return ombrix::apple::standin::kAxObserverTypeId;
}

AXError AXObserverCreate(pid_t application, AXObserverCallback callback,
                         AXObserverRef* outObserver) {
  if (callback == nullptr || outObserver == nullptr) return kAXErrorIllegalArgument;
  ombrix::desktop::ObserverCreate created = bound_mac().create_observer(application);
  if (created.error != kAXErrorSuccess) return static_cast<AXError>(created.error);
  auto* observer = new __AXObserver{
      ombrix::apple::standin::new_object_header(ombrix::apple::standin::kAxObserverTypeId,
                                                ombrix::standin::finalize_observer),
      std::move(created.observer),
      callback,
      {},
      {}};
  {
    const std::lock_guard lock(ombrix::standin::observers_lock);
    ombrix::standin::observers.push_back(observer);
  }
  *outObserver = observer;
  return kAXErrorSuccess;
}

AXError AXObserverAddNotification(AXObserverRef observer, AXUIElementRef element,
                                  CFStringRef notification, void* refcon) {
  if (observer == nullptr || element == nullptr || notification == nullptr) {
    return kAXErrorIllegalArgument;
  }
  const std::string name = ombrix::mac::utf8_from_cf_string(notification);
  const ombrix::desktop::AxError error =
      bound_mac().add_notification(observer->observer, element->element, name);
  if (error != kAXErrorSuccess) return static_cast<AXError>(error);
  const std::lock_guard lock(ombrix::standin::observers_lock);
  observer->registrations.push_back(
      {ombrix::mac::CfRef<AXUIElementRef>::retain(element), name, refcon});
  return kAXErrorSuccess;
}

CFRunLoopSourceRef AXObserverGetRunLoopSource(AXObserverRef observer) {
  return observer != nullptr ? &observer->source : nullptr;
}

}  // extern "C"
