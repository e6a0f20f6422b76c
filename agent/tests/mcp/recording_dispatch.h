#pragma once

#include <vector>

#include "request_loop.h"

namespace ombrix::mcp::test {

// Stands in for the agent's handlers: records what reaches them and answers with `answer`.
struct RecordingDispatch {
  std::vector<Command> received;
  Outcome answer = json::Value(json::Object{});

  Dispatch dispatch() {
    return [this](Command command) {
      received.push_back(std::move(command));
      return answer;
    };
  }
};

}  // namespace ombrix::mcp::test
