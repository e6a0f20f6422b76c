#include "core_audio.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "simulated_system.h"

namespace ombrix::audio_sim {
namespace {

// Null, after a one-line diagnostic, when the state file cannot be used; every
// call then answers that the audio system is not running.
std::unique_ptr<SimulatedSystem> load_from_environment() {
  const char* path = std::getenv("OMBRIX_SIM_AUDIO");
  if (path == nullptr || *path == '\0') {
    return std::make_unique<SimulatedSystem>(StateDocument{json::Object{}, {}}, "");
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    std::fprintf(stderr, "simulated audio state %s: cannot be read\n", path);
    return nullptr;
  }
  std::string error;
  std::optional<StateDocument> state = parse_state(text.str(), error);
  if (!state) {
    std::fprintf(stderr, "simulated audio state %s: %s\n", path, error.c_str());
    return nullptr;
  }
  return std::make_unique<SimulatedSystem>(std::move(*state), path);
}

SimulatedSystem* simulated_system() {
  static const std::unique_ptr<SimulatedSystem> system = load_from_environment();
  return system.get();
}

}  // namespace
}  // namespace ombrix::audio_sim

extern "C" {

OSStatus AudioObjectGetPropertyDataSize(AudioObjectID object,
                                        const AudioObjectPropertyAddress* address,
                                        UInt32 qualifier_size, const void* qualifier,
                                        UInt32* out_size) {
  const auto* system = ombrix::audio_sim::simulated_system();
  if (system == nullptr) return kAudioHardwareNotRunningError;
  return system->get_size(object, address, qualifier_size, qualifier, out_size);
}

OSStatus AudioObjectGetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress* address,
                                    UInt32 qualifier_size, const void* qualifier, UInt32* io_size,
                                    void* out_data) {
  const auto* system = ombrix::audio_sim::simulated_system();
  if (system == nullptr) return kAudioHardwareNotRunningError;
  return system->get(object, address, qualifier_size, qualifier, io_size, out_data);
}

OSStatus AudioObjectSetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress* address,
                                    UInt32 qualifier_size, const void* qualifier, UInt32 size,
                                    const void* data) {
  auto* system = ombrix::audio_sim::simulated_system();
  if (system == nullptr) return kAudioHardwareNotRunningError;
  return system->set(object, address, qualifier_size, qualifier, size, data);
}
}
