#include "commands.h"

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "audio_platform.h"
#include "bundle_json.h"
#include "capture_access.h"

namespace ombrix::audio_input {
namespace {

AudioObjectPropertyAddress global_address(AudioObjectPropertySelector selector) {
  return {selector, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMain};
}

template <typename T>
bool read_value(AudioObjectID object, AudioObjectPropertySelector selector, T& value) {
  const auto address = global_address(selector);
  auto size = static_cast<UInt32>(sizeof value);
  return AudioObjectGetPropertyData(object, &address, 0, nullptr, &size, &value) == noErr;
}

// Null when the property cannot be read; the caller releases the string.
CFStringRef copy_string(AudioObjectID object, AudioObjectPropertySelector selector) {
  CFStringRef value = nullptr;
  return read_value(object, selector, value) ? value : nullptr;
}

// The UID is the first field of `default`'s line: a tab or newline inside it would be read as
// the end of the field, so those and the backslash are written as \t, \n and \\.
void print_field(const char* text) {
  for (; *text != '\0'; ++text) {
    switch (*text) {
      case '\t':
        std::fputs("\\t", stdout);
        break;
      case '\n':
        std::fputs("\\n", stdout);
        break;
      case '\\':
        std::fputs("\\\\", stdout);
        break;
      default:
        std::fputc(*text, stdout);
    }
  }
}

enum class Shown { kAsIs, kAsField };

bool print_string_property(AudioObjectID object, AudioObjectPropertySelector selector,
                           Shown shown) {
  CFStringRef value = copy_string(object, selector);
  if (value == nullptr) return false;
  char text[1024];
  const bool converted = CFStringGetCString(value, text, sizeof text, kCFStringEncodingUTF8);
  CFRelease(value);
  if (!converted) return false;
  if (shown == Shown::kAsField) {
    print_field(text);
  } else {
    std::fputs(text, stdout);
  }
  return true;
}

int print_default_input() {
  AudioObjectID device = kAudioObjectUnknown;
  if (!read_value(kAudioObjectSystemObject, kAudioHardwarePropertyDefaultInputDevice, device) ||
      device == kAudioObjectUnknown) {
    std::fputs("this Mac has no default input device\n", stderr);
    return kExitPlatformFailure;
  }
  if (!print_string_property(device, kAudioDevicePropertyDeviceUID, Shown::kAsField)) {
    return kExitPlatformFailure;
  }
  std::fputc('\t', stdout);
  if (!print_string_property(device, kAudioObjectPropertyName, Shown::kAsIs)) {
    return kExitPlatformFailure;
  }
  std::fputc('\n', stdout);
  return kExitSuccess;
}

int set_default_input(const char* uid) {
  CFStringRef uid_string =
      CFStringCreateWithCString(kCFAllocatorDefault, uid, kCFStringEncodingUTF8);
  if (uid_string == nullptr) {
    // The UID itself is not echoed: it is not text that can be shown.
    std::fputs("the UID is not valid UTF-8\n", stderr);
    return kExitPlatformFailure;
  }
  AudioObjectID device = kAudioObjectUnknown;
  auto size = static_cast<UInt32>(sizeof device);
  auto address = global_address(kAudioHardwarePropertyTranslateUIDToDevice);
  const OSStatus status = AudioObjectGetPropertyData(
      kAudioObjectSystemObject, &address, sizeof uid_string, &uid_string, &size, &device);
  CFRelease(uid_string);
  if (status != noErr || device == kAudioObjectUnknown) {
    std::fprintf(stderr, "no input device has the UID %s\n", uid);
    return kExitUnknownDevice;
  }
  address = global_address(kAudioHardwarePropertyDefaultInputDevice);
  if (AudioObjectSetPropertyData(kAudioObjectSystemObject, &address, 0, nullptr, sizeof device,
                                 &device) != noErr) {
    std::fprintf(stderr, "macOS refused to make %s the default input\n", uid);
    return kExitPlatformFailure;
  }
  return kExitSuccess;
}

// One process of the list; false when it is not recording and was skipped.
bool print_microphone_user(AudioObjectID process, bool first) {
  UInt32 running_input = 0;
  if (!read_value(process, kAudioProcessPropertyIsRunningInput, running_input) ||
      running_input == 0) {
    return false;
  }
  pid_t pid = 0;
  if (!read_value(process, kAudioProcessPropertyPID, pid)) pid = 0;
  // An identifier that is unreadable or does not fit is printed empty.
  char bundle[512] = {};
  if (CFStringRef bundle_id = copy_string(process, kAudioProcessPropertyBundleID)) {
    if (!CFStringGetCString(bundle_id, bundle, sizeof bundle, kCFStringEncodingUTF8)) {
      bundle[0] = '\0';
    }
    CFRelease(bundle_id);
  }
  std::printf("%s{\"pid\":%d,\"bundle\":", first ? "" : ",", static_cast<int>(pid));
  print_json_string(bundle, stdout);
  std::fputc('}', stdout);
  return true;
}

int print_microphone_users() {
  const auto address = global_address(kAudioHardwarePropertyProcessObjectList);
  UInt32 size = 0;
  if (AudioObjectGetPropertyDataSize(kAudioObjectSystemObject, &address, 0, nullptr, &size) !=
      noErr) {
    return kExitPlatformFailure;
  }
  void* list = std::malloc(size > 0 ? size : 1);
  if (list == nullptr) return kExitPlatformFailure;
  if (AudioObjectGetPropertyData(kAudioObjectSystemObject, &address, 0, nullptr, &size, list) !=
      noErr) {
    std::free(list);
    return kExitPlatformFailure;
  }
  std::fputc('[', stdout);
  bool first = true;
  // The read reports how much it filled, which is what may be walked.
  for (UInt32 i = 0; i < size / sizeof(AudioObjectID); ++i) {
    AudioObjectID process = kAudioObjectUnknown;
    std::memcpy(&process, static_cast<const char*>(list) + i * sizeof process, sizeof process);
    if (print_microphone_user(process, first)) first = false;
  }
  std::fputs("]\n", stdout);
  std::free(list);
  return kExitSuccess;
}

int dispatch(std::span<const char* const> arguments) {
  if (arguments.size() == 1) {
    const std::string_view command = arguments[0];
    if (command == "default") return print_default_input();
    if (command == "microphone-users") return print_microphone_users();
    if (command == "audio-capture-access") {
      std::printf("%s\n", audio_capture_access(kPrivacyFrameworkPath));
      return kExitSuccess;
    }
  } else if (arguments.size() == 2 && std::string_view(arguments[0]) == "set") {
    return set_default_input(arguments[1]);
  }
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

}  // namespace

int run(std::span<const char* const> arguments) {
  const int status = dispatch(arguments);
  // Output that never arrived must not pass for success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fputs("cannot write to standard output\n", stderr);
    return status == kExitSuccess ? kExitPlatformFailure : status;
  }
  return status;
}

}  // namespace ombrix::audio_input
