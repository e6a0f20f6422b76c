#pragma once

#include <functional>
#include <string>
#include <unordered_set>

#include "seeded_string_hash.h"

namespace ombrix {

// Bundle identifiers of the applications the agent must never look into or operate; compared
// byte for byte.
using PasswordManagerSet = std::unordered_set<std::string, SeededStringHash, std::equal_to<>>;

// Everything the agent keeps between requests. Created once before the first request and
// handed by reference to the handlers that need it.
struct AgentContext {
  PasswordManagerSet password_managers;
};

}  // namespace ombrix
