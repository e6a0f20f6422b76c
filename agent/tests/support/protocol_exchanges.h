#pragma once

// Keeps every exchange the black-box tests have with the built agent, so that one test at the
// end of the run (tests/protocol_schema_test.py) checks every answer against
// docs/protocol.schema.json: an answer member missing from the schema fails the run.

#include <string_view>

namespace ombrix::test {

// Saves the bytes sent to the agent and the bytes it wrote to its standard output.
void keep_exchange(std::string_view input, std::string_view output);

}  // namespace ombrix::test
