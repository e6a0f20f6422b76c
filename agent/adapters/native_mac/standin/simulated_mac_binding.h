#pragma once

// Which simulated Mac answers the Apple functions of the stand-in: one per
// process, bound for as long as the agent runs over it.

#include "adapters/native_mac/cf_value.h"
#include "adapters/simulated_mac/capture/simulated_screen_capture.h"
#include "adapters/simulated_mac/simulated_mac.h"

namespace ombrix::standin {

// Binds the functions to `mac` and `capture` until unbind(); both must outlive the binding.
void bind(sim::SimulatedMac& mac, sim::SimulatedScreenCapture& capture);
void unbind();

sim::SimulatedMac& bound_mac();
sim::SimulatedScreenCapture& bound_capture();

// The stand-in's side of the value conversion: elements are wrapped around
// the simulated Mac's handles, and numbers take turns through every
// CFNumberType that holds them exactly.
const mac::CfConversion& standin_conversion();

// Calls back every observer on the main run loop for a notification the simulated Mac posted
// (observer_functions.cpp).
void deliver_notification();

// A CGImageRef (one reference) around a simulated capture image.
CGImageRef image_from_handle(const desktop::ImageHandle& image);

}  // namespace ombrix::standin
