// The bundle's property list is all the audio server reads to find the driver: the
// plug-in type must list a factory UUID, and that UUID must name the function the
// module exports. A mismatch leaves the driver silently unloaded on a Mac.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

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

// The first <string> after <key>key</key> (inside an <array> opened there when `in_array`);
// nothing when the entry is missing or has another shape. Plain scanning rather than
// std::regex, whose GCC 12 instantiation breaks the sanitizer build's -Werror.
std::optional<std::string> string_after_key(const std::string& plist, const std::string& key,
                                            bool in_array) {
  const std::string tag = "<key>" + key + "</key>";
  std::size_t at = plist.find(tag);
  if (at == std::string::npos) return std::nullopt;
  at += tag.size();
  const auto take = [&](std::string_view text) {
    while (at < plist.size() && std::isspace(static_cast<unsigned char>(plist[at])) != 0) ++at;
    if (plist.compare(at, text.size(), text) != 0) return false;
    at += text.size();
    return true;
  };
  if (in_array && !take("<array>")) return std::nullopt;
  if (!take("<string>")) return std::nullopt;
  const std::size_t end = plist.find("</string>", at);
  if (end == std::string::npos) return std::nullopt;
  return plist.substr(at, end - at);
}

TEST(BundlePropertyList, LeadsThePlugInTypeToTheExportedFactory) {
  const std::string plist = file_text(OMBRIX_MICROPHONE_INFO_PLIST);
  ASSERT_FALSE(plist.empty());

  const std::optional<std::string> factory_uuid =
      string_after_key(plist, uuid_text(kAudioServerPlugInTypeUUID), true);
  ASSERT_TRUE(factory_uuid && factory_uuid->size() == 36)
      << "no factory listed for the plug-in type";
  const std::optional<std::string> factory_name = string_after_key(plist, *factory_uuid, false);
  ASSERT_TRUE(factory_name && !factory_name->empty())
      << "factory " << *factory_uuid << " names no function";

  void* module = dlopen(OMBRIX_MICROPHONE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  EXPECT_EQ(dlsym(module, factory_name->c_str()), reinterpret_cast<void*>(factory()))
      << *factory_name;
  dlclose(module);
}

}  // namespace
}  // namespace ombrix::microphone::testing
