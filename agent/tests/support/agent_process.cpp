#include "agent_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "json/reader.h"
#include "json/writer.h"
#include "protocol_exchanges.h"

extern char** environ;

namespace ombrix::test {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, std::string_view text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::vector<json::Value> parse_lines(const std::string& text) {
  std::vector<json::Value> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::optional<json::Value> value = json::parse(line);
    if (!value) throw std::runtime_error("not a JSON line: " + line);
    values.push_back(std::move(*value));
  }
  return values;
}

// A fresh private folder, removed with the object.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "ombrix-agent-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::string> environment_with(const Environment& settings) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    bool replaced = name.starts_with("OMBRIX_SIM_");
    for (const auto& [key, value] : settings) replaced = replaced || name == key;
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [key, value] : settings) entries.push_back(key + "=" + value);
  return entries;
}

}  // namespace

std::vector<json::Object> AgentRun::records(std::string_view kind) const {
  std::vector<json::Object> found;
  for (const json::Object& record : events) {
    const json::Value* name = record.find("record");
    if (name && name->is_string() && name->as_string() == kind) found.push_back(record);
  }
  return found;
}

std::vector<std::string> AgentRun::answers() const {
  std::vector<std::string> out;
  for (const json::Value& response : responses) {
    const json::Value* answer = nullptr;
    if (response.is_object()) {
      answer = response.as_object().find("result");
      if (answer == nullptr) answer = response.as_object().find("error");
    }
    out.push_back(answer != nullptr ? json::to_compact_string(*answer) : "<absent>");
  }
  return out;
}

namespace {

// One run of `program`, with what it wrote kept byte for byte.
struct ProgramRun {
  AgentRun run;
  std::string output;
  std::string events;
};

ProgramRun run_program(const std::string& program, std::string_view scene_json,
                       const std::vector<std::string>& requests, const Environment& environment) {
  TemporaryFolder folder;
  const fs::path input = folder.path() / "requests";
  const fs::path output = folder.path() / "responses";
  const fs::path errors = folder.path() / "stderr";
  const fs::path events = folder.path() / "events";
  std::string request_text;
  for (const std::string& request : requests) request_text += request + "\n";
  write_file(input, request_text);

  Environment settings = environment;
  settings.emplace_back("OMBRIX_SIM_EVENTS", events.string());
  if (!scene_json.empty()) {
    const fs::path scene = folder.path() / "scene.json";
    write_file(scene, scene_json);
    settings.emplace_back("OMBRIX_SIM_SCENE", scene.string());
  }
  std::vector<std::string> entries = environment_with(settings);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));

  int status = 0;
  while (::waitpid(child, &status, 0) == -1) {
    if (errno != EINTR) throw std::runtime_error("cannot wait for the agent");
  }
  ProgramRun result{{}, read_file(output), read_file(events)};
  keep_exchange(request_text, result.output);
  AgentRun& run = result.run;
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.responses = parse_lines(result.output);
  run.standard_error = read_file(errors);
  for (json::Value& record : parse_lines(result.events)) {
    if (record.is_object()) run.events.push_back(std::move(record.as_object()));
  }
  return result;
}

// `text` without the numbers of one member ("time":<number>, say), which differ from run to run.
std::string without_member(const std::string& text, std::string_view member) {
  const std::string key = "\"" + std::string(member) + "\":";
  std::string kept;
  std::size_t from = 0;
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, from)) {
    kept.append(text, from, at - from);
    from = text.find_first_of(",}", at + key.size());
    if (from == std::string::npos) return kept;
    if (text[from] == ',') ++from;
  }
  kept.append(text, from);
  return kept;
}

// Where the two agents' runs differ, in words; empty when they agree.
std::string difference(const ProgramRun& direct, const ProgramRun& native) {
  std::string found;
  // Event times and the time a wait took differ from run to run.
  if (without_member(direct.output, "elapsedMs") != without_member(native.output, "elapsedMs")) {
    found += "responses differ:\n" + direct.output + "--- native ---\n" + native.output;
  }
  if (without_member(direct.events, "time") != without_member(native.events, "time")) {
    found += "event logs differ:\n" + direct.events + "--- native ---\n" + native.events;
  }
  if (direct.run.exit_status != native.run.exit_status) {
    found += "exit status " + std::to_string(direct.run.exit_status) + " but native " +
             std::to_string(native.run.exit_status) + ": " + native.run.standard_error;
  }
  return found;
}

}  // namespace

AgentRun run_agent(std::string_view scene_json, const std::vector<std::string>& requests,
                   const Environment& environment) {
  ProgramRun direct = run_program(OMBRIX_AGENT_PATH, scene_json, requests, environment);
#ifdef OMBRIX_NATIVE_AGENT_PATH
  // The native adapters over the stand-in must be indistinguishable from the simulated build.
  const ProgramRun native =
      run_program(OMBRIX_NATIVE_AGENT_PATH, scene_json, requests, environment);
  if (const std::string found = difference(direct, native); !found.empty()) {
    throw std::runtime_error("ombrix-computer-native differs from ombrix-computer: " + found);
  }
#endif
  return std::move(direct.run);
}

}  // namespace ombrix::test
