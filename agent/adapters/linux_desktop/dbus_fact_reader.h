#pragma once

// Reads facts of one element with the AT-SPI D-Bus calls themselves, on the
// application's own connection. Several facts go out in one round trip: every
// call is sent before the first answer is awaited, so the element costs one
// wait instead of one per fact, and an application that hangs costs one
// timeout per element.

#include <atspi/atspi.h>

#include <cstdint>
#include <span>

#include "adapters/linux_desktop/element_facts.h"

namespace ombrix::linux_desktop {

// Children are asked for only once their count is known, as toolkits make
// every child asked for and a spreadsheet's table claims 2^31 of them: a
// container with more than this many gives the ones on screen (a table's
// visible rows and columns, found by the cells at its corners), at most this
// many.
inline constexpr std::int64_t kChildrenAskedPerElement = 500;

// Fills `facts` with `wanted` and marks them read; an object without an
// application connection fails every fact with kAxInvalidElement.
void read_facts(AtspiAccessible* accessible, std::span<const Fact> wanted, ElementFacts& facts,
                int timeout_ms);

// read_facts for several objects of one application, `facts[i]` for `accessibles[i]`: the
// first calls of all of them go out together, one wait for all; what depends on their
// answers (children, a label's name, the parent's place) follows element by element.
void read_facts_together(std::span<AtspiAccessible* const> accessibles,
                         std::span<const Fact> wanted, std::span<ElementFacts> facts,
                         int timeout_ms);

}  // namespace ombrix::linux_desktop
