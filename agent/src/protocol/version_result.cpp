#include "protocol/version_result.h"

#include <string>

#include "program_info.h"

namespace ombrix {

json::Value version_result() {
  json::Object result;
  result.set("agent", std::string(kVersion));
  result.set("protocol", kProtocolRevision);
  return json::Value(std::move(result));
}

}  // namespace ombrix
