// Where one patch goes: its corners, its box, its place in the scratch
// corner and in the picture, its fill seed and its level colour. Pure
// functions of the point table's numbers, so that every coordinate of a
// patch can be checked without a screen.
#pragma once

#include <array>
#include <cstdint>

#include "base/settings.h"
#include "base/numbers.h"

namespace kalmur {

// The point numbers of a patch: the closing point A = i, its predecessor in
// the row B = i - 1, and the same two one row back, C = i - 37, D = i - 38.
struct PatchCorners {
  std::int16_t a, b, c, d;
};

// A corner on the screen.
struct CornerPosition {
  std::int16_t column;
  std::int16_t row;
};

// Corner positions in the order A, B, C, D.
using PatchPositions = std::array<CornerPosition, 4>;

struct Pixel {
  std::int16_t column;
  std::int16_t row;
  bool operator==(const Pixel&) const = default;
};

struct PatchBox {
  std::int16_t smallest_column, largest_column, smallest_row, largest_row;
  bool operator==(const PatchBox&) const = default;
};

// Everything the nine painting steps draw at, apart from the level colour.
struct PatchLayout {
  PatchBox box;
  Pixel scratch_offset;                  // added to a picture position to reach the scratch corner
  std::array<Pixel, 5> scratch_outline;  // A, B, D, C and back to A
  Pixel scratch_box_top_left, scratch_box_bottom_right;
  Pixel interior_seed, exterior_seed;
  Pixel image_top_left, image_bottom_right;
  Pixel put_at;
  std::array<Pixel, 5> picture_outline;  // A, B, D, C and back to A
  // No sum of the layout wrapped round, so the picture outline is the
  // scratch outline moved to the put position.
  bool sums_exact = false;
};

// Whether point i closes a patch: it is not the first point of its row and
// it has a point one row and one place back.
bool closes_patch(std::int16_t i, std::int16_t samples_per_row, const Int16Arith& ints);

PatchCorners corners_of(std::int16_t i, std::int16_t samples_per_row, const Int16Arith& ints);

// The screen position of a point-table y (column) and z (row).
CornerPosition corner_position(const Settings& settings, const Int16Arith& ints, std::int16_t y, std::int16_t z);

PatchBox patch_box(const PatchPositions& corners);

// The offset that moves the patch box to columns 2.. and rows ..478.
Pixel scratch_offset(const PatchBox& box, const Int16Arith& ints);

// The average of the four corners: the columns rounded once, the rows
// rounded per pair and then again.
Pixel fill_seed(const PatchPositions& corners);

// floor(10 q^4) + 6 with q = radius / largest radius: 6 for every patch more
// than 5 dB below the highest level, 7 to 15 over the top 5 dB, and 16 for a
// patch closed by a point of the largest radius, which the screen draws as
// 15 (colours 16 to 255 act as 15).
std::int16_t level_colour(std::int16_t radius, std::int16_t largest_radius);

// All coordinates of the painting steps; `picture_row_offset` is the rows
// between a projected point and its picture position.
PatchLayout lay_out_patch(const PatchPositions& corners, int picture_row_offset, const Int16Arith& ints);

}  // namespace kalmur
