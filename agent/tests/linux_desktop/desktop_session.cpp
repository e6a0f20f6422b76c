#include "desktop_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "json/reader.h"
#include "json/writer.h"
#include "suite_processes.h"

namespace ombrix::test {
namespace {

using Clock = std::chrono::steady_clock;

const json::Value kNull;

}  // namespace

LaunchedApp::LaunchedApp(const std::vector<std::string>& arguments) {
  char path[] = "/tmp/ombrix-app-output.XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd >= 0) ::close(fd);
  output_path_ = path;
  pid_ = testing::spawn_in_own_group(arguments, output_path_);
  EXPECT_GT(pid_, 0) << "cannot start " << arguments.front();
}

LaunchedApp::~LaunchedApp() {
  kill_now();
  ::unlink(output_path_.c_str());
}

void LaunchedApp::kill_now() {
  if (pid_ <= 0 || reaped_) return;
  ::kill(-pid_, SIGCONT);
  ::kill(-pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  reaped_ = true;
}

std::optional<std::string> LaunchedApp::output_after_exit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!reaped_) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      break;
    }
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream file(output_path_);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

DesktopAgent::DesktopAgent()
    : process_([] {
        ::setenv("OMBRIX_BACKEND", "linux-desktop", 1);
        return testing::AgentOptions{};
      }()) {}

json::Value DesktopAgent::request(const std::string& line, std::chrono::milliseconds timeout) {
  process_.write(line + "\n");
  const std::optional<std::string> response = process_.read_line(timeout);
  if (!response) {
    ADD_FAILURE() << "no response to " << line;
    return json::Value();
  }
  std::optional<json::Value> value = json::parse(*response);
  if (!value || !value->is_object()) {
    ADD_FAILURE() << "not a JSON object: " << *response;
    return json::Value();
  }
  return std::move(*value);
}

json::Value DesktopAgent::result(const std::string& line) {
  json::Value response = request(line);
  if (!response.is_object() || member(response, "ok") != json::Value(true)) {
    ADD_FAILURE() << line << " failed: " << json::to_compact_string(response);
    return json::Value();
  }
  return member(response, "result");
}

std::optional<json::Value> DesktopAgent::state_when(
    const std::function<bool(const json::Value&)>& ready, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    json::Value response = request(R"({"cmd":"state","screenshot":false})");
    if (response.is_object() && member(response, "ok") == json::Value(true) &&
        ready(member(response, "result"))) {
      return member(response, "result");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

const json::Value& member(const json::Value& object, std::string_view name) {
  const json::Value* found = object.is_object() ? object.as_object().find(name) : nullptr;
  if (!found) {
    ADD_FAILURE() << "no member " << name;
    return kNull;
  }
  return *found;
}

std::string text(const json::Value& object, std::string_view name) {
  const json::Value& value = member(object, name);
  return value.is_string() ? value.as_string() : std::string();
}

double number(const json::Value& object, std::string_view name) {
  const json::Value& value = member(object, name);
  return value.is_number() ? value.to_double() : 0;
}

std::string text_of(const json::Value& element) {
  const json::Value* value = element.as_object().find("value");
  return value && value->is_string() ? value->as_string() : std::string();
}

bool inside(const json::Value& frame, const json::Value& bounds) {
  return number(frame, "x") >= number(bounds, "x") && number(frame, "y") >= number(bounds, "y") &&
         number(frame, "x") + number(frame, "width") <=
             number(bounds, "x") + number(bounds, "width") &&
         number(frame, "y") + number(frame, "height") <=
             number(bounds, "y") + number(bounds, "height");
}

std::string element_request(std::string_view cmd, const json::Value& element,
                            const json::Value& state, std::string_view extra) {
  return "{\"cmd\":\"" + std::string(cmd) +
         "\",\"element\":" + std::to_string(static_cast<long>(number(element, "id"))) +
         ",\"snapshot\":" + std::to_string(static_cast<long>(number(state, "snapshot"))) +
         std::string(extra) + "}";
}

std::string background_member(const json::Value& window) {
  return R"(,"background":{"pid":)" + std::to_string(static_cast<long>(number(window, "pid"))) +
         R"(,"windowId":)" + std::to_string(static_cast<long>(number(window, "id"))) + "}";
}

const json::Array& elements_of(const json::Value& state) {
  static const json::Array kNoElements;
  const json::Value* elements = state.is_object() ? state.as_object().find("elements") : nullptr;
  return elements && elements->is_array() ? elements->as_array() : kNoElements;
}

double frontmost_pid(const json::Value& state) {
  const json::Value* frontmost = state.as_object().find("frontmost");
  return frontmost && frontmost->is_object() ? number(*frontmost, "pid") : 0;
}

const json::Value* window_of(const json::Value& state, double pid) {
  for (const json::Value& window : member(state, "windows").as_array()) {
    if (number(window, "pid") == pid) return &window;
  }
  return nullptr;
}

std::optional<json::Value> find_element(const json::Value& state, std::string_view role,
                                        std::string_view label) {
  for (const json::Value& element : elements_of(state)) {
    const json::Object& fields = element.as_object();
    const auto shows = [&](const char* member) {
      const json::Value* shown = fields.find(member);
      return shown && shown->is_string() && shown->as_string() == label;
    };
    if (fields.find("role") && fields.find("role")->as_string() == role &&
        (label.empty() || shows("label") || shows("value"))) {
      return element;
    }
  }
  return std::nullopt;
}

}  // namespace ombrix::test
