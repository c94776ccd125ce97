// The stepping of a line wholly on the screen, shared by the lines the
// screen draws and by the patch painter, which works a patch's outline out
// row by row without drawing it: both must set the very same pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <utility>

namespace kalmur {

// The walk of a line one pixel a major step, handing each pixel's place to
// `visit`. The extents are below 640, so the error term fits an int.
// Whether a minor step comes is chosen by a mask, not a branch: on a
// patch's short slanted lines it comes at no pattern a processor could
// foresee.
template <class Place, class Visit>
void step_along(Place at, int major, int minor, std::ptrdiff_t major_step, std::ptrdiff_t minor_step, Visit visit) {
  const int after_minor_step = 4 * (minor - major), after_major_step = 4 * minor;
  int term = 4 * minor - major;
  for (int k = 0; k <= major; ++k) {
    visit(at);
    const int minor_too = -static_cast<int>(term >= 0);  // all ones or none
    at += major_step + (minor_step & minor_too);
    term += after_major_step + ((after_minor_step - after_major_step) & minor_too);
  }
}

// The line from (x1, y1) to (x2, y2), `start` the place of (x1, y1) in rows
// of `row_step` places. Always walked from the end with the smaller column,
// so that both directions set the same pixels; only the differences of the
// ends count, so the line shifted by whole pixels sets the same pixels
// shifted.
template <class Place, class Visit>
void walk_line(Place start, std::ptrdiff_t row_step, int x1, int y1, int x2, int y2, Visit visit) {
  if (x1 > x2) {
    start += static_cast<std::ptrdiff_t>(y2 - y1) * row_step + (x2 - x1);
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1, dy_extent = std::abs(y2 - y1);
  const std::ptrdiff_t minor_row_step = y2 < y1 ? -row_step : row_step;
  if (dx >= dy_extent) {
    step_along(start, dx, dy_extent, 1, minor_row_step, visit);
  } else {
    step_along(start, dy_extent, dx, minor_row_step, 1, visit);
  }
}

// The same pixels as walk_line, handed over a row at a time: `visit(row,
// first_column, last_column)` once for every stretch of pixels the line
// sets in one row, from the end with the smaller column. A line along its
// columns steps its rows after a stretch whose length follows from the
// error term in one division, so the walk costs a step a row, not a step
// a pixel.
template <class Visit>
constexpr void walk_line_by_rows(int x1, int y1, int x2, int y2, Visit visit) {
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1, dy_extent = y2 < y1 ? y1 - y2 : y2 - y1, row_step = y2 < y1 ? -1 : 1;
  if (dy_extent == 0) {
    visit(y1, x1, x2);
    return;
  }
  if (dx >= dy_extent) {
    // Each pixel adds 4 dy to the term while it stays below 0; the pixel at
    // which it is 0 or more ends the row's stretch and adds 4 (dy - dx).
    int term = 4 * dy_extent - dx, x = x1, y = y1;
    while (true) {
      const int more = term >= 0 ? 0 : (-term + 4 * dy_extent - 1) / (4 * dy_extent);
      const int last = std::min(x + more, x2);
      visit(y, x, last);
      if (last == x2) return;
      term += 4 * dy_extent * (last - x + 1) - 4 * dx;
      x = last + 1;
      y += row_step;
    }
  }
  int term = 4 * dx - dy_extent, x = x1;
  for (int y = y1;; y += row_step) {
    visit(y, x, x);
    if (y == y2) return;
    const int column_too = static_cast<int>(term >= 0);
    x += column_too;
    term += 4 * dx - (4 * dy_extent & -column_too);
  }
}

// The rows of every short line, walked once when the program is built: a
// patch of a dense surface has edges of a few pixels, for which looking
// the rows up costs less than walking them. `short_line_rows<row_bits>(
// dx, dy)` is the line from its end with the smaller column, (0, 0), to
// (dx, dy), 0 <= dx <= column_reach and |dy| <= row_reach, its rows
// packed `row_bits` apiece into a word: row r holds the columns the line
// sets r rows from the first end, toward dy, bit c for column c. Every row
// up to |dy| holds one at least, and the rows past it none. Rows of eight
// bits hold the lines of up to 8 columns and 8 rows; rows of sixteen the
// flatter ones of up to 16 columns and 4 rows, of thirty-two those of up
// to 32 columns and 2 rows; rows of four the steep ones of up to 4
// columns and 16 rows.
template <int row_bits>
struct ShortLineRows {
  static constexpr int column_reach = row_bits - 1;
  static constexpr int row_reach = 64 / row_bits - 1;
  static constexpr std::uint64_t row_mask = (std::uint64_t{1} << row_bits) - 1;

  static constexpr bool holds(int dx, int dy) { return dx <= column_reach && dy >= -row_reach && dy <= row_reach; }
  static constexpr std::size_t index(int dx, int dy) {
    return static_cast<std::size_t>(dx * (2 * row_reach + 1) + dy + row_reach);
  }
  static constexpr std::size_t shapes = (column_reach + 1) * (2 * row_reach + 1);

  static constexpr std::array<std::uint64_t, shapes> walked() {
    std::array<std::uint64_t, shapes> rows_by_shape{};
    for (int dx = 0; dx <= column_reach; ++dx) {
      for (int dy = -row_reach; dy <= row_reach; ++dy) {
        std::uint64_t rows = 0;
        walk_line_by_rows(0, 0, dx, dy, [&rows](int y, int first, int last) {
          const int row = y < 0 ? -y : y;
          rows |= ((std::uint64_t{2} << last) - (std::uint64_t{1} << first)) << (row_bits * row);
        });
        rows_by_shape[index(dx, dy)] = rows;
      }
    }
    return rows_by_shape;
  }
};

template <int row_bits>
inline constexpr std::array<std::uint64_t, ShortLineRows<row_bits>::shapes> short_line_table =
    ShortLineRows<row_bits>::walked();

template <int row_bits>
constexpr std::uint64_t short_line_rows(int dx, int dy) {
  return short_line_table<row_bits>[ShortLineRows<row_bits>::index(dx, dy)];
}

}  // namespace kalmur
