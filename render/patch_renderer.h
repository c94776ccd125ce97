// The patch renderer: paints the surface patch by patch, farthest first,
// through the scratch corner, then clears the background.
#pragma once

#include "driver/run_state.h"

namespace kalmur {

void paint_surface(RunState& state);

}  // namespace kalmur
