// Stands in for the privacy framework: answers the preflight call with a result
// the test chooses and remembers what it was asked.
#include <string>

#include "ombrix/apple/core_foundation.h"

namespace {
int g_result = 0;
std::string g_service;
bool g_options_null = false;
}  // namespace

extern "C" {

void preflight_stub_answer(int result) {
  g_result = result;
}

const char* preflight_stub_service() {
  return g_service.c_str();
}

bool preflight_stub_options_were_null() {
  return g_options_null;
}

#ifndef PREFLIGHT_STUB_WITHOUT_SYMBOL
int TCCAccessPreflight(CFStringRef service, CFDictionaryRef options) {
  char text[256] = {};
  g_service = CFStringGetCString(service, text, sizeof text, kCFStringEncodingUTF8) ? text : "?";
  g_options_null = options == nullptr;
  return g_result;
}
#endif
}
