#pragma once

#include "json/value.h"
#include "protocol/agent_error.h"

namespace ombrix {

// The envelope of one response: {"id", "ok": true, "result"} on success,
// {"error": {"code", "message"}, "id", "ok": false} on failure.
json::Value build_response(json::Value id, Outcome outcome);

}  // namespace ombrix
