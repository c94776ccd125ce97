// A pattern table laid out as the picture needs it: one row per vertical
// angle, ascending, each row the 37 azimuths 0, 10, ..., 360.
#pragma once

#include <array>
#include <vector>

#include "convert/pattern_table.h"

namespace kalmur::convert {

constexpr int azimuth_step_deg = 10;
constexpr int samples_per_row = 37;  // 0 to 360 degrees, both ends included
// The picture holds at most 14999 samples: 405 whole rows.
constexpr int largest_row_count = 14999 / samples_per_row;

struct Levels {
  double first_db = 0;
  double second_db = 0;
  double total_db = 0;
};

struct GridRow {
  double theta_deg = 0;
  std::array<Levels, samples_per_row> levels;  // index k: azimuth 10 k degrees
};

struct PatternGrid {
  std::vector<GridRow> rows;
};

// The engine prints angles and levels to hundredths; they are compared in
// those units, so that 10.00 and 9.999999 are one direction.
long long hundredths(double value);

// Throws ConversionError when a row lacks a multiple of 10 degrees or the
// table has more rows than the picture takes.
PatternGrid make_grid(const PatternTable& table);

// The largest total level of the table, in its own dB.
double largest_total_db(const PatternTable& table);

// Every level less `reference_db`; NEC's no-field level stays as it is.
void subtract_from_levels(PatternGrid& grid, double reference_db);

// The pattern rotated about the vertical axis: what stood at azimuth A
// stands at A + turn_deg. The turn is a multiple of 10 degrees.
void turn_azimuths(PatternGrid& grid, int turn_deg);

}  // namespace kalmur::convert
