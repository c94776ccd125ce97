// Patches for the renderer's tests: corners given as screen positions,
// points placed where their projections land on chosen pixels, and the
// printing of positions in failure messages.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>

#include "driver/run_state.h"
#include "geometry/projection.h"
#include "render/patch_geometry.h"

namespace kalmur {

inline void PrintTo(const Pixel& pixel, std::ostream* out) { *out << "(" << pixel.column << ", " << pixel.row << ")"; }

inline void PrintTo(const PatchBox& box, std::ostream* out) {
  *out << "columns " << box.smallest_column << ".." << box.largest_column << ", rows " << box.smallest_row << ".."
       << box.largest_row;
}

namespace testing {

// Corners A, B, C, D at whole (column, row) positions.
inline PatchPositions corners_at(std::array<Pixel, 4> pixels) {
  PatchPositions corners{};
  for (std::size_t k = 0; k < pixels.size(); ++k) {
    corners[k] = {pixels[k].column, pixels[k].row};
  }
  return corners;
}

// The smallest point-table value whose projection reaches `target`; the
// column grows with the value, the row falls.
template <class Projection>
std::int16_t value_projecting_to(Projection project, int target, bool growing) {
  int low = -32767, high = 32767;
  while (low < high) {
    int middle = low + (high - low) / 2;
    bool reached = growing ? project(middle) >= target : project(middle) <= target;
    if (reached) high = middle; else low = middle + 1;
  }
  EXPECT_EQ(project(low), target) << "no point-table value projects exactly there";
  return static_cast<std::int16_t>(low);
}

// Stores point n so that it projects to (column, row).
inline void place_point(RunState& state, std::int16_t n, int column, int row, std::int16_t radius) {
  const Settings& settings = state.settings;
  state.points.y[n] = value_projecting_to(
      [&](int v) { return column_of(settings, static_cast<float>(v)); }, column, true);
  state.points.z[n] = value_projecting_to(
      [&](int v) { return row_of(settings, state.ints, static_cast<float>(v)); }, row, false);
  state.points.radius[n] = radius;
}

}  // namespace testing
}  // namespace kalmur
