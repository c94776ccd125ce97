// The reference rings and spokes, dotted into the bare background.
#pragma once

#include "driver/run_state.h"

namespace kalmur {

void draw_reference_rings(RunState& state);

}  // namespace kalmur
