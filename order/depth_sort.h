// The depth sort: the draw order from the farthest point to the nearest.
#pragma once

#include "driver/run_state.h"

namespace kalmur {

// Fills draw-order positions 1 to the sorted count with the point numbers
// in non-decreasing depth, and shows the progress on row 2.
void sort_by_depth(RunState& state);

}  // namespace kalmur
