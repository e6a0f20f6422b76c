// The bundle's property list is all the audio server reads to find the driver: the
// plug-in type must list a factory UUID, and that UUID must name the function the
// module exports. A mismatch leaves the driver silently unloaded on a Mac.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "driver_host.h"

namespace ombrix::microphone::testing {
namespace {

std::string file_text(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Upper-case 8-4-4-4-12 form, as property lists write UUIDs.
std::string uuid_text(CFUUIDRef uuid) {
  const CFUUIDBytes b = CFUUIDGetUUIDBytes(uuid);
  char text[37];
  std::snprintf(text, sizeof text,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b.byte0,
                b.byte1, b.byte2, b.byte3, b.byte4, b.byte5, b.byte6, b.byte7, b.byte8, b.byte9,
                b.byte10, b.byte11, b.byte12, b.byte13, b.byte14, b.byte15);
  return text;
}

TEST(BundlePropertyList, LeadsThePlugInTypeToTheExportedFactory) {
  const std::string plist = file_text(OMBRIX_MICROPHONE_INFO_PLIST);
  ASSERT_FALSE(plist.empty());

  std::smatch type_entry;
  ASSERT_TRUE(
      std::regex_search(plist, type_entry,
                        std::regex("<key>" + uuid_text(kAudioServerPlugInTypeUUID) +
                                   "</key>\\s*<array>\\s*<string>([0-9A-F-]{36})</string>")))
      << "no factory listed for the plug-in type";
  std::smatch factory_entry;
  ASSERT_TRUE(std::regex_search(
      plist, factory_entry,
      std::regex("<key>" + type_entry[1].str() + "</key>\\s*<string>(\\w+)</string>")))
      << "factory " << type_entry[1] << " names no function";

  void* module = dlopen(OMBRIX_MICROPHONE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  EXPECT_EQ(dlsym(module, factory_entry[1].str().c_str()), reinterpret_cast<void*>(factory()))
      << factory_entry[1];
  dlclose(module);
}

}  // namespace
}  // namespace ombrix::microphone::testing
