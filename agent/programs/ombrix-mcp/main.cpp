// ombrix-mcp: the desktop agent's commands as Model Context Protocol tools over stdio.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <span>
#include <utility>
#include <variant>

#include "desktop/safeguards/password_managers.h"
#include "mcp/call_queue.h"
#include "mcp/command_line.h"
#include "mcp/message_loop.h"
#include "mcp/message_writer.h"
#include "mcp/server.h"
#include "mcp/stop_signals.h"
#include "program_info.h"
#include "programs/start/start_agent.h"
#include "request_loop.h"

namespace {

constexpr char kProgram[] = "ombrix-mcp";
constexpr int kUsageStatus = 64;

// Keeps standard output for protocol messages alone: the messages go to a descriptor of their
// own, and descriptor 1 is pointed at standard error, so that stray output cannot corrupt the
// stream.
std::FILE* take_protocol_output() {
  const int protocol = ::dup(STDOUT_FILENO);
  if (protocol == -1 || ::dup2(STDERR_FILENO, STDOUT_FILENO) == -1) return nullptr;
  return ::fdopen(protocol, "w");
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered =
          ombrix::answer_help_or_version(argc, argv, kProgram, ombrix::mcp::kUsage)) {
    return *answered;
  }
  const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
  auto parsed = ombrix::mcp::parse_command_line(arguments);
  if (const auto* wrong = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "ombrix-mcp: %s\n%s", wrong->c_str(), ombrix::mcp::kUsage.data());
    return kUsageStatus;
  }
  ombrix::mcp::CommandLine command_line = std::get<ombrix::mcp::CommandLine>(std::move(parsed));
  if (command_line.help) {
    std::fputs(ombrix::mcp::kUsage.data(), stdout);
    return 0;
  }
  // Before any other thread starts, so that every thread leaves these signals to it.
  ombrix::mcp::StopSignals signals;
  ombrix::prepare_standard_streams();
  std::FILE* output = take_protocol_output();
  if (output == nullptr) {
    std::perror("ombrix-mcp: standard output");
    return 1;
  }
  return ombrix::run_agent(
      kProgram, [&command_line, &signals, output](ombrix::StartedAgent& agent) {
        ombrix::AgentContext& context = agent.context();
        ombrix::desktop::configure(context, command_line.password_managers);
        context.person_activity.give_way = command_line.give_way;
        ombrix::CallControl control;
        context.call_control = &control;
        ombrix::mcp::MessageWriter writer(output);
        ombrix::mcp::CallQueue calls(control);
        signals.on_signal([&calls] { calls.stop(); });
        {
          ombrix::mcp::Server server(
              [&agent](ombrix::Command command) { return agent.serve(std::move(command)); },
              std::move(command_line.password_managers), calls,
              [&writer](const ombrix::json::Value& message) { writer.write(message); });
          ombrix::mcp::serve_messages(STDIN_FILENO, writer, server);
          // The client has gone: a call still running stops at its next stopping point.
        }
        signals.on_signal({});
        context.call_control = nullptr;
      });
}
