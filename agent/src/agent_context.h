#pragma once

#include <functional>
#include <string>
#include <unordered_set>

#include "call_control.h"
#include "desktop/ax/element_collection.h"
#include "desktop/safeguards/person_activity.h"
#include "ports/handle.h"
#include "ports/platform.h"
#include "seeded_string_hash.h"
#include "snapshot.h"

namespace ombrix {

// Bundle identifiers of the applications the agent must never look into or operate; compared
// without regard to ASCII letter case (see password_managers.h).
using PasswordManagerSet = std::unordered_set<std::string, SeededStringHash, AsciiCaselessEqual>;

// Everything the agent keeps between requests. Created once before the first request and
// handed by reference to the handlers that need it. The platform services outlive it.
struct AgentContext {
  desktop::Platform platform;
  // The one source of every synthesized input event.
  desktop::EventSourceHandle event_source;
  Snapshot snapshot;
  PasswordManagerSet password_managers;
  // Set while another thread may stop the running request (ombrix-mcp); null otherwise.
  CallControl* call_control = nullptr;
  // The applications asked to build their accessibility trees, and when: each once.
  desktop::TreeRequests tree_requests = {};
  desktop::PersonActivity person_activity = {};
};

}  // namespace ombrix
