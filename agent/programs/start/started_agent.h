#pragma once

#include "agent_context.h"
#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix {

// The agent's context and whatever answers its ports, kept alive together.
class StartedAgent {
 public:
  StartedAgent() = default;
  virtual ~StartedAgent() = default;
  StartedAgent(const StartedAgent&) = delete;
  StartedAgent& operator=(const StartedAgent&) = delete;

  virtual AgentContext& context() = 0;
  // Carries out one request (on the simulated Mac, after the scene's changes due before it).
  virtual Outcome serve(Command command) = 0;
  // Once serving has ended: the program's exit status, after a one-line diagnostic on standard
  // error for anything that went wrong behind the ports (an event log that could not be
  // written, for one).
  virtual int finish() { return 0; }
};

}  // namespace ombrix
