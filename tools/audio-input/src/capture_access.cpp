#include "capture_access.h"

#include <dlfcn.h>

#include "audio_platform.h"

namespace ombrix::audio_input {

const char* audio_capture_access(const char* library_path) {
  void* library = dlopen(library_path, RTLD_NOW);
  if (library == nullptr) return "unknown";
  using Preflight = int (*)(CFStringRef service, CFDictionaryRef options);
  auto* preflight = reinterpret_cast<Preflight>(dlsym(library, "TCCAccessPreflight"));
  if (preflight == nullptr) return "unknown";
  CFStringRef service = CFStringCreateWithCString(kCFAllocatorDefault, "kTCCServiceAudioCapture",
                                                  kCFStringEncodingUTF8);
  if (service == nullptr) return "unknown";
  const int result = preflight(service, nullptr);
  CFRelease(service);
  switch (result) {
    case 0:
      return "granted";
    case 1:
      return "denied";
    default:
      return "unknown";
  }
}

}  // namespace ombrix::audio_input
