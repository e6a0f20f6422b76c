#include "linux/atspi_element.h"

#include "linux/atspi_errors.h"

namespace ombrix::linux_desktop {
namespace {

void retain_object(const void* ref) noexcept {
  g_object_ref(const_cast<void*>(ref));
}
void release_object(const void* ref) noexcept {
  g_object_unref(const_cast<void*>(ref));
}
constexpr macos::RefCounting kObjectCounting{&retain_object, &release_object};

}  // namespace

macos::ElementHandle adopt_element(AtspiAccessible* accessible) {
  return macos::ElementHandle::adopt(accessible, kObjectCounting);
}

AtspiAccessible* accessible_of(const macos::ElementHandle& element) {
  return static_cast<AtspiAccessible*>(const_cast<void*>(element.get()));
}

macos::AxError take_error(GError* error, macos::AxError unsupported) {
  if (!error) return macos::kAxSuccess;
  const macos::AxError result =
      ax_error_for_dbus(error->message ? error->message : "", unsupported);
  g_error_free(error);
  return result;
}

}  // namespace ombrix::linux_desktop
