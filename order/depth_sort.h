// The depth sort: the draw order from the farthest point to the nearest.
#pragma once

#include <cstdint>

#include "base/point_table.h"
#include "base/progress.h"
#include "base/numbers.h"

namespace kalmur {

// Fills draw-order positions 1 to the sorted count with point numbers 1 to
// `point_count` in non-decreasing depth and returns the sorted count.
// Points 1 and 2 always start the order, so the count is at least 2. The
// progress counts the points sorted.
std::int16_t sort_by_depth(PointTable& points, std::int16_t point_count, const Int16Arith& ints,
                           Progress& progress);

}  // namespace kalmur
