#include "adapters/linux_desktop/atspi_element.h"

namespace ombrix::linux_desktop {
namespace {

void retain_object(const void* ref) noexcept {
  g_object_ref(const_cast<void*>(ref));
}
void release_object(const void* ref) noexcept {
  g_object_unref(const_cast<void*>(ref));
}
constexpr desktop::RefCounting kObjectCounting{&retain_object, &release_object};
// Counted alike; the other address marks the handle as reached from the menu bar.
constexpr desktop::RefCounting kMenuBarCounting{&retain_object, &release_object};

}  // namespace

desktop::ElementHandle adopt_element(AtspiAccessible* accessible) {
  return desktop::ElementHandle::adopt(accessible, kObjectCounting);
}

AtspiAccessible* accessible_of(const desktop::ElementHandle& element) {
  if (!element.counted_by(kObjectCounting) && !element.counted_by(kMenuBarCounting)) {
    return nullptr;
  }
  return static_cast<AtspiAccessible*>(const_cast<void*>(element.get()));
}

desktop::ElementHandle through_menu_bar(const desktop::ElementHandle& element) {
  AtspiAccessible* accessible = accessible_of(element);
  if (!accessible) return element;
  return desktop::ElementHandle::retain(accessible, kMenuBarCounting);
}

bool is_through_menu_bar(const desktop::ElementHandle& element) {
  return element.counted_by(kMenuBarCounting);
}

}  // namespace ombrix::linux_desktop
