// The virtual microphone, installed into /Library/Audio/Plug-Ins/HAL by run-suite.sh: both
// devices listed by system_profiler and known to ombrix-audio-input, a tone played into the
// feed recorded from the microphone at its frequency and level (sox names Core Audio
// devices), and the tool's default, set and microphone-users answers against the system's.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "desktop_harness.h"
#include "mac_system.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kMicrophone = "Ombrix Microphone";
constexpr const char* kFeed = "Ombrix Microphone Feed";
constexpr const char* kInputUid = "OmbrixMicrophone_Input_UID";

// A figure of `sox ... stat`, which reports on standard error.
double sox_stat(const std::string& wav, const std::string& name) {
  const std::optional<std::string> report =
      system_output({"sh", "-c", "sox '" + wav + "' -n stat 2>&1"}, 20s);
  const auto at = report ? report->find(name) : std::string::npos;
  if (at == std::string::npos) {
    ADD_FAILURE() << "sox reports no " << name << ": " << report.value_or("(nothing)");
    return 0;
  }
  return std::stod(report->substr(report->find(':', at) + 1));
}

std::optional<std::string> audio_input(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {OMBRIX_AUDIO_INPUT_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return system_output(command);
}

TEST(MicrophoneTest, BothDevicesAreListedBySystemProfilerAndKnownToTheTool) {
  const std::optional<std::string> devices =
      system_output({"system_profiler", "SPAudioDataType"}, 60s);
  ASSERT_TRUE(devices);
  EXPECT_NE(devices->find(std::string(kMicrophone) + ":"), std::string::npos) << *devices;
  EXPECT_NE(devices->find(std::string(kFeed) + ":"), std::string::npos) << *devices;
  EXPECT_TRUE(audio_input({"set", kInputUid})) << "the microphone's UID is unknown";
  // Exit status 2 for a UID no device has.
  EXPECT_FALSE(audio_input({"set", "no-such-device-uid"}));
  EXPECT_EQ(audio_input({"default"}), std::string(kInputUid) + "\t" + kMicrophone + "\n");
  // The system's own view of the default input.
  EXPECT_EQ(system_output({"SwitchAudioSource", "-c", "-t", "input"}),
            std::string(kMicrophone) + "\n");
  const std::optional<std::string> access = audio_input({"audio-capture-access"});
  ASSERT_TRUE(access);
  EXPECT_TRUE(*access == "granted\n" || *access == "denied\n" || *access == "unknown\n") << *access;
}

TEST(MicrophoneTest, AToneThroughTheFeedIsRecordedAtItsFrequencyAndLevel) {
  const std::string wav =
      (std::filesystem::temp_directory_path() / "ombrix-microphone.wav").string();
  // Four seconds of 1 kHz at half scale into the feed; two seconds recorded from the
  // microphone once the tone runs.
  LaunchedApp tone(
      {"sox", "-n", "-t", "coreaudio", kFeed, "synth", "4", "sine", "1000", "vol", "0.5"});
  std::this_thread::sleep_for(700ms);
  LaunchedApp recording({"sox", "-t", "coreaudio", kMicrophone, "-c", "1", wav, "trim", "0", "2"});
  std::this_thread::sleep_for(500ms);
  // Meanwhile the tool names the recorder among the microphone's users.
  const std::optional<std::string> users = audio_input({"microphone-users"});
  ASSERT_TRUE(users);
  EXPECT_NE(users->find("\"pid\":" + std::to_string(recording.pid())), std::string::npos) << *users;
  ASSERT_TRUE(recording.output_after_exit(10s)) << "the recording did not end";
  EXPECT_NEAR(sox_stat(wav, "Rough   frequency"), 1000, 50);
  // A sine at half scale has an RMS of 0.5 / sqrt(2).
  EXPECT_NEAR(sox_stat(wav, "RMS     amplitude"), 0.5 / std::sqrt(2.0), 0.05);
  std::filesystem::remove(wav);
}

}  // namespace
}  // namespace ombrix::test
