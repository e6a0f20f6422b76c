#include "agent_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "protocol_exchanges.h"

namespace ombrix::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Without pipe2 and SOCK_CLOEXEC, which macOS lacks: the desktop suites run there too.
void close_on_exec(const int (&ends)[2]) {
  for (const int end : ends) ::fcntl(end, F_SETFD, FD_CLOEXEC);
}

void make_pipe(int (&ends)[2]) {
  if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
  close_on_exec(ends);
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Appends what `fd` has to `out`; false at its end (the descriptor is then closed).
bool drain_once(int& fd, std::string& out) {
  char chunk[65536];
  const ssize_t count = ::read(fd, chunk, sizeof chunk);
  if (count > 0) {
    out.append(chunk, static_cast<std::size_t>(count));
    return true;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  close_fd(fd);
  return false;
}

}  // namespace

AgentProcess::AgentProcess(AgentOptions options) {
  // Writing to an agent that has already ended must fail, not kill the test.
  std::signal(SIGPIPE, SIG_IGN);
  const char* program =
      options.program.empty() ? std::getenv("OMBRIX_AGENT") : options.program.c_str();
  if (program == nullptr || *program == '\0') program = OMBRIX_AGENT_PATH;
  keeps_exchange_ = options.program.empty();
  int in[2], out[2], err[2];
  make_pipe(err);
  if (options.output == OutputStream::kNonBlockingSocket) {
    // out[0] is ours, out[1] the agent's, for its input as much as its output.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, out) != 0) {
      throw std::runtime_error("socketpair failed");
    }
    close_on_exec(out);
    in[0] = ::fcntl(out[1], F_DUPFD_CLOEXEC, 0);
    in[1] = ::fcntl(out[0], F_DUPFD_CLOEXEC, 0);
  } else {
    make_pipe(in);
    make_pipe(out);
  }
  if (options.output != OutputStream::kPipe) ::fcntl(out[1], F_SETFL, O_NONBLOCK);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (options.stdin_closed) ::close(0);
    if (options.stdout_closed) ::close(1);
    // An ignored signal stays ignored across exec; the agent must see the default.
    std::signal(SIGPIPE, SIG_DFL);
    ::execl(program, program, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  input_ = in[1];
  output_ = out[0];
  errors_ = err[0];
}

AgentProcess::~AgentProcess() {
  if (keeps_exchange_) {
    try {
      ombrix::test::keep_exchange(sent_, received_ + pending_output_);
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "%s\n", failure.what());
    }
  }
  close_fd(input_);
  close_fd(output_);
  close_fd(errors_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void AgentProcess::write(std::string_view bytes) {
  if (keeps_exchange_) sent_.append(bytes);
  while (!bytes.empty()) {
    const ssize_t count = ::write(input_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw std::runtime_error("writing to the agent failed");
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

std::optional<std::string> AgentProcess::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (const auto end = pending_output_.find('\n'); end != std::string::npos) {
      std::string line = pending_output_.substr(0, end);
      if (keeps_exchange_) received_.append(pending_output_, 0, end + 1);
      pending_output_.erase(0, end + 1);
      return line;
    }
    if (output_ < 0) return std::nullopt;
    pollfd ready{output_, POLLIN, 0};
    if (::poll(&ready, 1, remaining_ms(deadline)) <= 0) return std::nullopt;
    drain_once(output_, pending_output_);
  }
}

void AgentProcess::close_input() {
  // On a socket shared with the output, closing our copy alone would not end the agent's input.
  if (input_ >= 0) ::shutdown(input_, SHUT_WR);
  close_fd(input_);
}

void AgentProcess::close_output() {
  close_fd(output_);
}

std::optional<int> AgentProcess::exit_status_within(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) return std::nullopt;
    ::usleep(10'000);
  }
  pid_ = -1;
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

AgentRun AgentProcess::finish(std::string_view input, std::chrono::milliseconds timeout) {
  if (input_ >= 0) ::fcntl(input_, F_SETFL, O_NONBLOCK);
  AgentRun run;
  if (keeps_exchange_) sent_.append(input);
  run.output = std::move(pending_output_);
  pending_output_.clear();
  const auto deadline = Clock::now() + timeout;
  while (output_ >= 0 || errors_ >= 0 || input_ >= 0) {
    if (input.empty()) close_input();
    pollfd ready[3] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}, {input_, POLLOUT, 0}};
    if (::poll(ready, 3, remaining_ms(deadline)) <= 0) {
      run.timed_out = true;
      ::kill(pid_, SIGKILL);
      break;
    }
    if (ready[0].revents != 0) drain_once(output_, run.output);
    if (ready[1].revents != 0) drain_once(errors_, run.errors);
    if (ready[2].revents != 0) {
      const ssize_t count = ::write(input_, input.data(), input.size());
      if (count > 0) input.remove_prefix(static_cast<std::size_t>(count));
      // The agent stopped reading: the rest of the input cannot be delivered.
      if (count < 0 && errno != EAGAIN && errno != EINTR) input = {};
    }
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  if (keeps_exchange_) received_ += run.output;
  return run;
}

AgentRun run_agent(std::string_view input, AgentOptions options) {
  return AgentProcess(options).finish(input);
}

}  // namespace ombrix::testing
