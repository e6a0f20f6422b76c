#include "ombrix/apple/core_audio.h"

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

std::optional<StateDocument> load_state(const char* path) {
  if (path == nullptr || *path == '\0') return StateDocument{json::Object{}, {}};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    std::fprintf(stderr, "simulated audio state %s: cannot be read\n", path);
    return std::nullopt;
  }
  std::string error;
  std::optional<StateDocument> state = parse_state(text.str(), error);
  if (!state) std::fprintf(stderr, "simulated audio state %s: %s\n", path, error.c_str());
  return state;
}

bool id_taken(const AudioState& state, AudioObjectID id) {
  for (const Device& device : state.devices) {
    if (device.id == id) return true;
  }
  for (const Process& process : state.processes) {
    if (process.id == id) return true;
  }
  return false;
}

// False, after a diagnostic, when a module is named and cannot be used.
bool load_plugin(const char* path, const AudioState& state,
                 std::unique_ptr<PluginDevices>& plugin) {
  if (path == nullptr || *path == '\0') return true;
  std::string error;
  plugin = PluginDevices::load(path, error);
  if (plugin == nullptr) {
    std::fprintf(stderr, "simulated audio plug-in %s: %s\n", path, error.c_str());
    return false;
  }
  for (const AudioObjectID device : plugin->devices()) {
    if (id_taken(state, device + kPluginDeviceIdOffset)) {
      std::fprintf(stderr, "simulated audio plug-in %s: its device %u is the state's object %u\n",
                   path, device, device + kPluginDeviceIdOffset);
      return false;
    }
  }
  return true;
}

// Null, after a one-line diagnostic, when the state file or the plug-in cannot
// be used; every call then answers that the audio system is not running.
std::unique_ptr<SimulatedSystem> load_from_environment() {
  const char* state_path = std::getenv("OMBRIX_SIM_AUDIO");
  std::optional<StateDocument> state = load_state(state_path);
  if (!state) return nullptr;
  std::unique_ptr<PluginDevices> plugin;
  if (!load_plugin(std::getenv("OMBRIX_SIM_PLUGIN"), state->state, plugin)) return nullptr;
  return std::make_unique<SimulatedSystem>(std::move(*state), state_path ? state_path : "",
                                           std::move(plugin));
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
