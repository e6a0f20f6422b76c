#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::testing {

// What the agent's standard output is: a pipe; a pipe whose agent end is non-blocking; or one
// non-blocking socket that is its standard input too.
enum class OutputStream { kPipe, kNonBlockingPipe, kNonBlockingSocket };

// How the agent's standard streams are set up before it starts.
struct AgentOptions {
  bool stdin_closed = false;
  bool stdout_closed = false;
  OutputStream output = OutputStream::kPipe;
  std::string program = {};  // empty: the built agent, or the program named by OMBRIX_AGENT
};

struct AgentRun {
  std::string output;      // everything written to standard output
  std::string errors;      // everything written to standard error
  int exit_status = -1;    // -1 when the agent did not exit normally
  bool timed_out = false;  // killed because it did not end in time
};

// The built agent (or the program named by OMBRIX_AGENT), started with pipes on its standard
// streams, as the host app runs it.
class AgentProcess {
 public:
  explicit AgentProcess(AgentOptions options = {});
  ~AgentProcess();
  AgentProcess(const AgentProcess&) = delete;
  AgentProcess& operator=(const AgentProcess&) = delete;

  // Writes all of `bytes` to the agent's standard input.
  void write(std::string_view bytes);
  // The next response line without its "\n"; nothing when none arrives in time.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  void close_input();
  // Closes the reading end of the agent's standard output, as a host app that went away.
  void close_output();
  // The exit status once the agent has ended by itself, its input still open; nothing when it
  // is still running after `timeout` or did not exit normally.
  std::optional<int> exit_status_within(std::chrono::milliseconds timeout);
  // Writes `input` while collecting output (so that neither side blocks on a full pipe),
  // closes the input, collects the rest of the output and waits for the exit.
  AgentRun finish(std::string_view input = {},
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  std::string pending_output_;
  // What went each way, kept for the schema check when the program is the agent.
  bool keeps_exchange_ = false;
  std::string sent_;
  std::string received_;
};

// Runs one whole session: `input` in, everything out, until the agent ends.
AgentRun run_agent(std::string_view input, AgentOptions options = {});

}  // namespace ombrix::testing
