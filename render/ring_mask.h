// The reference rings as the list of pixels they dot. The rings depend on
// no input, and a dot only turns the background into the ring colour, so
// what they leave does not depend on the order of the dots: every listed
// pixel that shows the background takes the ring colour. The list is made
// at build time by the ring drawing itself (dot_reference_rings, the long
// way) and compiled into the program, each pixel under the first ring that
// dots it, so that the screen after every ring is the one the drawing
// leaves.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/progress.h"
#include "base/numbers.h"
#include "platform/raster/screen.h"

namespace kalmur {

struct RingDots {
  std::span<const std::uint32_t> pixels;     // row x 640 + column, ring by ring
  std::span<const std::uint32_t> ring_ends;  // ring k's pixels end at ring_ends[k]
};

// The dots compiled into the program.
RingDots compiled_ring_dots();

// The dots the long way makes, drawn on a blank screen of its own.
struct DrawnRingDots {
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint32_t> ring_ends;
};
DrawnRingDots ring_dots_by_drawing(const Int16Arith& ints);

// Every ring is a unit of work, numbered from 0, and ends with a frame. Only
// pixels still showing `background_colour` are dotted.
void draw_reference_rings(Screen& screen, const RingDots& dots, std::int16_t background_colour, Progress& progress);

}  // namespace kalmur
