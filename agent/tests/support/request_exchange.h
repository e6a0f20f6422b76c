#pragma once

// A black-box run written as a table: each request with the exact response it must get.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "agent_process.h"
#include "json/writer.h"

namespace ombrix::actions_test {

struct Exchange {
  std::string request;
  std::string response;  // compact JSON; empty: not checked here
};

// Runs the requests in order against the scene (through both agents, where the native one is
// built) and checks each response; the run is returned for the event log.
inline test::AgentRun expect_exchanges(std::string_view scene,
                                       const std::vector<Exchange>& exchanges) {
  std::vector<std::string> requests;
  for (const Exchange& exchange : exchanges) requests.push_back(exchange.request);
  test::AgentRun run = test::run_agent(scene, requests);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(run.responses.size(), exchanges.size());
  for (std::size_t i = 0; i < exchanges.size() && i < run.responses.size(); ++i) {
    if (exchanges[i].response.empty()) continue;
    EXPECT_EQ(json::to_compact_string(run.responses[i]), exchanges[i].response)
        << "request " << exchanges[i].request;
  }
  return run;
}

}  // namespace ombrix::actions_test
