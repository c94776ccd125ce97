// The reference rings and spokes, dotted into the bare background.
#pragma once

#include <cstdint>

#include "base/progress.h"
#include "base/settings.h"
#include "base/numbers.h"
#include "platform/raster/screen.h"

namespace kalmur {

// The ring tables, indexed 0 to 1440: the points of the ring being drawn.
constexpr int ring_points = 1440;
struct RingTables {
  Table<float> x{ring_points};
  Table<float> y{ring_points};
  Table<std::int32_t> z{ring_points};
};

// The rings dot by dot, the long way: every ring point and spoke sample
// worked out and dotted where `background_colour` still shows. Every ring is
// a unit of work, every ring point and spoke sample a smaller one; a frame
// is told after each ring. The run draws the rings from the dots this
// drawing made at build time (ring_mask.h).
void dot_reference_rings(Screen& screen, RingTables& tables, const Settings& settings, const Int16Arith& ints,
                         std::int16_t background_colour, Progress& progress);

}  // namespace kalmur
