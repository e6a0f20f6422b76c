#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "ombrix/apple/core_audio.h"

namespace ombrix::audio_sim {

enum class Call { kGetSize, kGet, kSet };

struct Device {
  AudioObjectID id = kAudioObjectUnknown;
  std::optional<std::string> uid;  // empty: the read succeeds without a string
  std::optional<std::string> name;
  bool input = true;  // only devices with input can become the default input
};

struct Process {
  AudioObjectID id = kAudioObjectUnknown;
  std::int32_t pid = 0;
  std::optional<std::string> bundle;
  bool running_input = false;
};

// A property call that answers an error instead; no call named means every call.
struct Failure {
  AudioObjectID object = kAudioObjectUnknown;
  AudioObjectPropertySelector selector = 0;
  std::optional<Call> call;
};

struct AudioState {
  AudioObjectID default_input = kAudioObjectUnknown;
  std::vector<Device> devices;
  std::vector<Process> processes;
  std::vector<Failure> failures;
};

// The state file's text, kept whole so that writing it back changes nothing but
// the default input.
struct StateDocument {
  json::Value document;
  AudioState state;
};

// The state of a state file's text, or an error naming the offending member.
std::optional<StateDocument> parse_state(std::string_view text, std::string& error);

// The document's text with its default input replaced, ending in a newline.
std::string state_text_with_default_input(json::Value document, AudioObjectID device);

}  // namespace ombrix::audio_sim
