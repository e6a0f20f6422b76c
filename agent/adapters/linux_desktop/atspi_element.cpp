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

}  // namespace

desktop::ElementHandle adopt_element(AtspiAccessible* accessible) {
  return desktop::ElementHandle::adopt(accessible, kObjectCounting);
}

AtspiAccessible* accessible_of(const desktop::ElementHandle& element) {
  if (!element.counted_by(kObjectCounting)) return nullptr;
  return static_cast<AtspiAccessible*>(const_cast<void*>(element.get()));
}

}  // namespace ombrix::linux_desktop
