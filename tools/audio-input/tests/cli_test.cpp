// Runs the built tool against simulated audio systems and checks every byte it
// writes and its exit code.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tool_run.h"

namespace ombrix::audio_input::testing {
namespace {

const std::string kUsage =
    "usage: ombrix-audio-input default | set <device UID> | microphone-users | "
    "audio-capture-access\n";

constexpr char kTwoDevices[] = R"({
  "defaultInput": 73,
  "devices": [
    {"id": 73, "uid": "BuiltInMicrophoneDevice", "name": "MacBook Pro Microphone"},
    {"id": 80, "uid": "USB Mic:0A1B", "name": "Desk \"USB\" Mic"},
    {"id": 90, "uid": "BuiltInSpeakerDevice", "name": "MacBook Pro Speakers", "input": false}
  ]
})";

class AudioInputTool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "audio-input-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    state_path_ = directory_ / "state.json";
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  void write_state(const std::string& text) const { std::ofstream(state_path_) << text; }

  std::string read_state() const {
    std::ostringstream text;
    text << std::ifstream(state_path_).rdbuf();
    return text.str();
  }

  ToolRun run(const std::vector<std::string>& arguments) const {
    return run_tool(arguments, {{"OMBRIX_SIM_AUDIO", state_path_.string()}});
  }

  ToolRun run_with_plugin(const std::vector<std::string>& arguments,
                          const std::string& module = OMBRIX_MICROPHONE_MODULE) const {
    return run_tool(arguments,
                    {{"OMBRIX_SIM_AUDIO", state_path_.string()}, {"OMBRIX_SIM_PLUGIN", module}});
  }

  ToolRun run_with_state(const std::string& state, const std::vector<std::string>& arguments) {
    write_state(state);
    return run(arguments);
  }

  std::filesystem::path directory_;
  std::filesystem::path state_path_;
};

std::string with_failure(const std::string& state_members, const std::string& failures) {
  return "{" + state_members + ",\"failures\":[" + failures + "]}";
}

struct Expected {
  const char* what;
  std::vector<std::string> arguments;
  int exit_code;
  std::string out;
  std::string err;
};

void expect_run(const ToolRun& run, const Expected& expected) {
  EXPECT_EQ(run.exit_code, expected.exit_code) << expected.what;
  EXPECT_EQ(run.out, expected.out) << expected.what;
  EXPECT_EQ(run.err, expected.err) << expected.what;
}

TEST_F(AudioInputTool, AnythingButOneCommandPrintsUsage) {
  write_state(kTwoDevices);
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"default", "x"},
      {"set"},
      {"set", "a", "b"},
      {"microphone-users", "x"},
      {"audio-capture-access", "x"},
      {"Default"},
      {"list"},
      {"microphone", "users"},
      {"--help", "default"},
      {"-h"},
      {""},
  };
  for (const auto& arguments : cases) {
    std::string shown;
    for (const auto& a : arguments) shown += "[" + a + "]";
    expect_run(run(arguments), {shown.c_str(), arguments, 64, "", kUsage});
  }
  EXPECT_EQ(read_state(), kTwoDevices) << "usage errors change nothing";
}

TEST_F(AudioInputTool, HelpAndVersionAnswerOnStandardOutput) {
  write_state(kTwoDevices);
  const ToolRun help = run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with(kUsage)) << help.out;
  EXPECT_NE(help.out.find("Exit status"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  expect_run(run({"--version"}),
             {"version", {}, 0, "ombrix-audio-input (Ombrix) " OMBRIX_VERSION "\n", ""});
}

// `default` writes "UID<tab>name<newline>": a UID holding a tab, a newline or a backslash is
// escaped so that the line still splits at its first tab.
TEST_F(AudioInputTool, DefaultEscapesTheUidField) {
  const std::string device = R"({"defaultInput":5,"devices":[{"id":5,"name":"n","uid":)";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"("a\tb")", "a\\tb\tn\n"},
      {R"("a\nb")", "a\\nb\tn\n"},
      {R"("a\\tb")", "a\\\\tb\tn\n"},
  };
  for (const auto& [uid, out] : cases) {
    expect_run(run_with_state(device + uid + "}]}", {"default"}),
               {uid.c_str(), {"default"}, 0, out, ""});
  }
}

TEST_F(AudioInputTool, DefaultPrintsUidTabNameUnescaped) {
  const std::string long_name(1023, 'n');
  const std::string too_long_name(1024, 'n');
  const std::string device = R"({"defaultInput":5,"devices":[{"id":5,"uid":"mic","name":)";
  const std::vector<std::pair<std::string, Expected>> cases = {
      {kTwoDevices,
       {"plain", {"default"}, 0, "BuiltInMicrophoneDevice\tMacBook Pro Microphone\n", ""}},
      {device + R"("Caf\u00e9\tline\nnext \"q\" \\"}]})",
       {"raw bytes", {"default"}, 0, "mic\tCaf\xC3\xA9\tline\nnext \"q\" \\\n", ""}},
      {device + "\"" + long_name + "\"}]}",
       {"name filling the buffer", {"default"}, 0, "mic\t" + long_name + "\n", ""}},
      {device + "\"" + too_long_name + "\"}]}",
       {"name past the buffer", {"default"}, 1, "mic\t", ""}},
      {device + "null}]}", {"name without a string", {"default"}, 1, "mic\t", ""}},
      {R"({"defaultInput":5,"devices":[{"id":5,"uid":null,"name":"n"}]})",
       {"UID without a string", {"default"}, 1, "", ""}},
      {with_failure(R"("defaultInput":5,"devices":[{"id":5,"uid":"mic","name":"n"}])",
                    R"({"object":5,"selector":"uid "})"),
       {"UID read fails", {"default"}, 1, "", ""}},
      {with_failure(R"("defaultInput":5,"devices":[{"id":5,"uid":"mic","name":"n"}])",
                    R"({"object":5,"selector":"lnam","call":"get"})"),
       {"name read fails", {"default"}, 1, "mic\t", ""}},
      {R"({"defaultInput":0,"devices":[{"id":5,"uid":"mic","name":"n"}]})",
       {"no default", {"default"}, 1, "", "this Mac has no default input device\n"}},
      {with_failure(R"("defaultInput":5,"devices":[{"id":5,"uid":"mic","name":"n"}])",
                    R"({"object":1,"selector":"dIn "})"),
       {"default read fails", {"default"}, 1, "", "this Mac has no default input device\n"}},
      {R"({"defaultInput":6,"devices":[{"id":5,"uid":"mic","name":"n"}]})",
       {"default is no device", {"default"}, 1, "", ""}},
  };
  for (const auto& [state, expected] : cases)
    expect_run(run_with_state(state, {"default"}), expected);
}

TEST_F(AudioInputTool, SetMakesTheDeviceTheDefaultForLaterRuns) {
  write_state(kTwoDevices);
  expect_run(run({"set", "USB Mic:0A1B"}), {"set", {}, 0, "", ""});
  expect_run(run({"default"}),
             {"default after set", {}, 0, "USB Mic:0A1B\tDesk \"USB\" Mic\n", ""});
  expect_run(run({"set", "BuiltInMicrophoneDevice"}), {"set back", {}, 0, "", ""});
  expect_run(run({"default"}), {"default after setting back",
                                {},
                                0,
                                "BuiltInMicrophoneDevice\tMacBook Pro Microphone\n",
                                ""});
}

TEST_F(AudioInputTool, SetFailuresLeaveTheDefaultAlone) {
  const std::string one_device = R"("defaultInput":73,"devices":[{"id":73,"uid":"mic","name":"n"},)"
                                 R"({"id":74,"uid":"other","name":"o"}])";
  const std::vector<std::pair<std::string, Expected>> cases = {
      {kTwoDevices,
       {"unknown UID", {"set", "Nope \"x\""}, 2, "", "no input device has the UID Nope \"x\"\n"}},
      {kTwoDevices, {"empty UID", {"set", ""}, 2, "", "no input device has the UID \n"}},
      {kTwoDevices, {"UID not UTF-8", {"set", "mic\xff"}, 1, "", "the UID is not valid UTF-8\n"}},
      {kTwoDevices,
       {"UIDs are case-sensitive",
        {"set", "builtinmicrophonedevice"},
        2,
        "",
        "no input device has the UID builtinmicrophonedevice\n"}},
      {kTwoDevices,
       {"device without input",
        {"set", "BuiltInSpeakerDevice"},
        1,
        "",
        "macOS refused to make BuiltInSpeakerDevice the default input\n"}},
      {with_failure(one_device, R"({"object":1,"selector":"uidd"})"),
       {"translation fails", {"set", "other"}, 2, "", "no input device has the UID other\n"}},
      {with_failure(one_device, R"({"object":1,"selector":"dIn ","call":"set"})"),
       {"setting fails",
        {"set", "other"},
        1,
        "",
        "macOS refused to make other the default input\n"}},
  };
  for (const auto& [state, expected] : cases) {
    write_state(state);
    expect_run(run(expected.arguments), expected);
    EXPECT_EQ(read_state(), state) << expected.what;
  }
}

TEST_F(AudioInputTool, SetReportsAStateThatCouldNotBeSaved) {
  write_state(kTwoDevices);
  // Writers take a lock file beside the state; a directory in its place makes the write fail.
  std::filesystem::create_directory(state_path_.string() + ".lock");
  expect_run(run({"set", "USB Mic:0A1B"}),
             {"unsaved", {}, 1, "", "macOS refused to make USB Mic:0A1B the default input\n"});
  EXPECT_EQ(read_state(), kTwoDevices);
}

// Forty runs setting one of two devices at once, while others read the default: every set
// succeeds, every read sees a whole file, and the file ends holding one of the two.
TEST_F(AudioInputTool, ConcurrentSetsEachReplaceTheWholeFile) {
  write_state(kTwoDevices);
  const std::string devices[] = {"BuiltInMicrophoneDevice", "USB Mic:0A1B"};
  const std::string readings[] = {"BuiltInMicrophoneDevice\tMacBook Pro Microphone\n",
                                  "USB Mic:0A1B\tDesk \"USB\" Mic\n"};
  std::vector<ToolRun> sets(40);
  std::vector<ToolRun> reads(40);
  std::vector<std::thread> runs;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    runs.emplace_back([&, i] { sets[i] = run({"set", devices[i % 2]}); });
    runs.emplace_back([&, i] { reads[i] = run({"default"}); });
  }
  for (std::thread& thread : runs) thread.join();
  for (const ToolRun& set : sets) expect_run(set, {"concurrent set", {}, 0, "", ""});
  for (const ToolRun& read : reads) {
    EXPECT_EQ(read.exit_code, 0) << read.err;
    EXPECT_TRUE(read.out == readings[0] || read.out == readings[1]) << read.out;
  }
  const ToolRun last = run({"default"});
  EXPECT_TRUE(last.out == readings[0] || last.out == readings[1]) << last.out;
  // Only the state and its lock remain: no temporary file is left behind.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"state.json", "state.json.lock"}));
}

TEST_F(AudioInputTool, MicrophoneUsersListsRecordingProcessesAsJson) {
  const std::string long_bundle(511, 'b');
  const std::string too_long_bundle(512, 'b');
  write_state(with_failure(
      R"("processes":[)"
      R"({"id":10,"pid":301,"bundle":"com.example.idle","runningInput":false},)"
      R"({"id":11,"pid":302,"bundle":"com.example.recorder","runningInput":true},)"
      R"({"id":12,"pid":-1,"bundle":"q\"t\tb\\s\u001f\u0001 caf\u00e9 \u65e5 /\u007f","runningInput":true},)"
      R"({"id":13,"pid":304,"bundle":null,"runningInput":true},)"
      R"({"id":14,"pid":305,"bundle":"com.example.unreadable","runningInput":true},)"
      R"({"id":15,"pid":306,"bundle":"com.example.nopid","runningInput":true},)"
      R"({"id":16,"pid":307,"bundle":"com.example.unknownstate","runningInput":true},)"
      R"({"id":17,"pid":308,"bundle":")" +
          long_bundle +
          R"(","runningInput":true},)"
          R"({"id":18,"pid":309,"bundle":")" +
          too_long_bundle + R"(","runningInput":true}])",
      R"({"object":14,"selector":"pbid"},{"object":15,"selector":"ppid"},)"
      R"({"object":16,"selector":"piri"})"));
  const std::string expected = R"([{"pid":302,"bundle":"com.example.recorder"},)"
                               R"({"pid":-1,"bundle":"q\"t\u0009b\\s\u001f\u0001 caf)"
                               "\xC3\xA9 \xE6\x97\xA5 /\x7F"
                               R"("},)"
                               R"({"pid":304,"bundle":""},)"
                               R"({"pid":305,"bundle":""},)"
                               R"({"pid":0,"bundle":"com.example.nopid"},)"
                               R"({"pid":308,"bundle":")" +
                               long_bundle + R"("},)" + R"({"pid":309,"bundle":""}])" + "\n";
  expect_run(run({"microphone-users"}), {"list", {}, 0, expected, ""});
}

TEST_F(AudioInputTool, MicrophoneUsersEmptyAndFailingLists) {
  const std::string two = R"("processes":[{"id":10,"pid":1,"bundle":"a","runningInput":true}])";
  const std::vector<std::pair<std::string, Expected>> cases = {
      {"{}", {"no processes", {}, 0, "[]\n", ""}},
      {R"({"processes":[{"id":10,"pid":1,"bundle":"a"},{"id":11,"pid":2}]})",
       {"nobody recording", {}, 0, "[]\n", ""}},
      {with_failure(two, R"({"object":1,"selector":"prs#","call":"getSize"})"),
       {"size of the list fails", {}, 1, "", ""}},
      {with_failure(two, R"({"object":1,"selector":"prs#","call":"get"})"),
       {"reading the list fails", {}, 1, "", ""}},
  };
  for (const auto& [state, expected] : cases) {
    expect_run(run_with_state(state, {"microphone-users"}), expected);
  }
}

TEST_F(AudioInputTool, WithoutAStateFileTheSystemIsEmpty) {
  const std::vector<Expected> cases = {
      {"default", {"default"}, 1, "", "this Mac has no default input device\n"},
      {"set", {"set", "mic"}, 2, "", "no input device has the UID mic\n"},
      {"microphone-users", {"microphone-users"}, 0, "[]\n", ""},
  };
  for (const Expected& expected : cases) expect_run(run_tool(expected.arguments, {}), expected);
}

TEST_F(AudioInputTool, AnUnusableStateFileIsNamedAndEveryCallFails) {
  const std::string path = state_path_.string();
  const std::vector<std::pair<std::string, Expected>> cases = {
      {"{\"devices\":[}",
       {"not JSON",
        {"default"},
        1,
        "",
        "simulated audio state " + path + ": not JSON at byte 12: "}},
      {R"({"devices":[{"id":1,"uid":"x","name":"y"}]})",
       {"reserved id",
        {"microphone-users"},
        1,
        "",
        "simulated audio state " + path +
            ": devices[0].id must be an integer from 2 to 4294967295\n"}},
  };
  for (const auto& [state, expected] : cases) {
    const ToolRun result = run_with_state(state, expected.arguments);
    EXPECT_EQ(result.exit_code, expected.exit_code) << expected.what;
    EXPECT_EQ(result.out, expected.out) << expected.what;
    EXPECT_EQ(result.err.rfind(expected.err, 0), 0u) << expected.what << ": " << result.err;
  }
  std::filesystem::remove(state_path_);
  expect_run(run({"set", "mic"}), {"missing file",
                                   {},
                                   2,
                                   "",
                                   "simulated audio state " + path +
                                       ": cannot be read\nno input device has the UID mic\n"});
}

TEST_F(AudioInputTool, AudioCaptureAccessIsUnknownWithoutThePrivacyFramework) {
  expect_run(run({"audio-capture-access"}), {"no framework", {}, 0, "unknown\n", ""});
}

TEST_F(AudioInputTool, OutputThatCannotBeWrittenFailsTheRun) {
  write_state(kTwoDevices);
  const std::vector<std::vector<std::string>> cases = {
      {"default"}, {"microphone-users"}, {"audio-capture-access"}};
  for (const auto& arguments : cases) {
    const ToolRun result =
        run_tool(arguments, {{"OMBRIX_SIM_AUDIO", state_path_.string()}}, "/dev/full");
    EXPECT_EQ(result.exit_code, 1) << arguments[0];
    EXPECT_EQ(result.err, "cannot write to standard output\n") << arguments[0];
  }
}

TEST_F(AudioInputTool, PublishesThePlugInDevicesReadFromThePlugIn) {
  write_state(kTwoDevices);
  expect_run(run_with_plugin({"set", "OmbrixMicrophone_Input_UID"}),
             {"set microphone", {}, 0, "", ""});
  expect_run(
      run_with_plugin({"default"}),
      {"default is the microphone", {}, 0, "OmbrixMicrophone_Input_UID\tOmbrix Microphone\n", ""});
  const std::string saved = read_state();
  // The feed is an output device: the system is asked and refuses.
  expect_run(run_with_plugin({"set", "OmbrixMicrophone_Feed_UID"}),
             {"set feed",
              {},
              1,
              "",
              "macOS refused to make OmbrixMicrophone_Feed_UID the default input\n"});
  EXPECT_EQ(read_state(), saved);
  // The state's own devices stay reachable beside the plug-in's.
  expect_run(run_with_plugin({"set", "USB Mic:0A1B"}), {"set state device", {}, 0, "", ""});
  expect_run(run_with_plugin({"default"}),
             {"default is the state device", {}, 0, "USB Mic:0A1B\tDesk \"USB\" Mic\n", ""});
}

TEST_F(AudioInputTool, WithoutThePlugInItsDevicesAreUnknown) {
  write_state(R"({"defaultInput":1002})");
  expect_run(run({"set", "OmbrixMicrophone_Input_UID"}),
             {"set", {}, 2, "", "no input device has the UID OmbrixMicrophone_Input_UID\n"});
  expect_run(run({"default"}), {"default names a device that is gone", {}, 1, "", ""});
}

TEST_F(AudioInputTool, AnUnusablePlugInIsNamedAndEveryCallFails) {
  const std::string module = OMBRIX_MICROPHONE_MODULE;
  const std::string stub = OMBRIX_PREFLIGHT_STUB;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/nonexistent/OmbrixMicrophone.so",
       "simulated audio plug-in /nonexistent/OmbrixMicrophone.so: /nonexistent/"},
      {stub, "simulated audio plug-in " + stub + ": no factory OmbrixMicrophone_Create\n"},
  };
  write_state(kTwoDevices);
  for (const auto& [path, message] : cases) {
    const ToolRun result = run_with_plugin({"microphone-users"}, path);
    EXPECT_EQ(result.exit_code, 1) << path;
    EXPECT_EQ(result.out, "") << path;
    EXPECT_EQ(result.err.rfind(message, 0), 0u) << result.err;
  }
  write_state(R"({"devices":[{"id":1004,"uid":"x","name":"y"}]})");
  expect_run(run_with_plugin({"microphone-users"}),
             {"id clash",
              {},
              1,
              "",
              "simulated audio plug-in " + module + ": its device 4 is the state's object 1004\n"});
}

}  // namespace
}  // namespace ombrix::audio_input::testing
