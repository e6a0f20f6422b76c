#pragma once

#include "json/value.h"

namespace ombrix {

// The revision of the line protocol, raised whenever a request or an answer changes in a way a
// host app could notice (docs/protocol.schema.json carries the same number).
inline constexpr int kProtocolRevision = 1;

// The `version` command's result: {"agent": the agent's version, "protocol": the revision}.
json::Value version_result();

}  // namespace ombrix
