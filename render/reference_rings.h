// The reference rings and spokes, dotted into the bare background.
#pragma once

#include <cstdint>

#include "driver/run_state.h"

namespace kalmur {

void draw_reference_rings(RunState& state);

// What one drawing of the rings went through: the passes of each loop,
// summed over all rings, and the last values of the single-precision loop
// variables. The pass counts follow from the single-precision sums alone.
struct RingTally {
  int rings = 0;
  int ring_points = 0;
  int spokes = 0;
  int spoke_samples = 0;
  float last_ring_parameter = 0.0f;
  float last_spoke_fraction = 0.0f;
};

// The same drawing, telling what it went through.
RingTally draw_and_tally_reference_rings(RunState& state);

}  // namespace kalmur
