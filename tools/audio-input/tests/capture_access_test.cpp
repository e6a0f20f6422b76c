#include "capture_access.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace ombrix::audio_input {
namespace {

template <typename Function>
Function stub_function(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  EXPECT_NE(symbol, nullptr) << name;
  return reinterpret_cast<Function>(symbol);
}

TEST(AudioCaptureAccess, MapsThePreflightResult) {
  void* stub = dlopen(OMBRIX_PREFLIGHT_STUB, RTLD_NOW);
  ASSERT_NE(stub, nullptr) << dlerror();
  auto answer = stub_function<void (*)(int)>(stub, "preflight_stub_answer");
  auto service = stub_function<const char* (*)()>(stub, "preflight_stub_service");
  auto options_null = stub_function<bool (*)()>(stub, "preflight_stub_options_were_null");
  const struct {
    int result;
    const char* access;
  } cases[] = {
      {0, "granted"}, {1, "denied"}, {2, "unknown"}, {-1, "unknown"}, {0x7FFFFFFF, "unknown"}};
  for (const auto& c : cases) {
    answer(c.result);
    EXPECT_STREQ(audio_capture_access(OMBRIX_PREFLIGHT_STUB), c.access) << c.result;
    EXPECT_STREQ(service(), "kTCCServiceAudioCapture");
    EXPECT_TRUE(options_null());
  }
  dlclose(stub);
}

TEST(AudioCaptureAccess, IsUnknownWithoutTheLibraryOrItsSymbol) {
  EXPECT_STREQ(audio_capture_access(kPrivacyFrameworkPath), "unknown");
  EXPECT_STREQ(audio_capture_access("/nonexistent/TCC"), "unknown");
  EXPECT_STREQ(audio_capture_access(OMBRIX_STUB_WITHOUT_PREFLIGHT), "unknown");
}

}  // namespace
}  // namespace ombrix::audio_input
