// The patch renderer: paints the surface patch by patch, farthest first,
// through the scratch corner, then clears the background.
#pragma once

#include <cstdint>

#include "driver/run_state.h"
#include "render/patch_geometry.h"

namespace kalmur {

// Every patch in draw order from position 4 on, then the background clearing.
void paint_surface(RunState& state);

// The patch that point i closes (i must close one).
void paint_patch_of(RunState& state, std::int16_t closing_point);

// One patch with the given corners: filled in the scratch corner, laid onto
// the picture and outlined there. Its level colour comes from the closing
// point's radius.
void paint_patch(RunState& state, const PatchPositions& corners, std::int16_t closing_radius);

}  // namespace kalmur
