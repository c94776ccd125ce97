// An antenna file made from any pattern table: boresight at the peak's
// azimuth, the horizontal cut at the horizon (or at a chosen elevation),
// the vertical cut through the peak's azimuth and behind it, both sampled
// at whole degrees by interpolating the table, the gain in dBi, and
// H_WIDTH, V_WIDTH and FRONT_TO_BACK from the pattern's figures.
#pragma once

#include <optional>
#include <string>

#include "convert/msi/msi_file.h"
#include "convert/pattern_table.h"

namespace kalmur::convert {

struct MsiOptions {
  std::string name;                      // the NAME line
  std::optional<double> elevation_deg;   // of the horizontal cut; the horizon when none
};

// The attenuation written where the table holds no field (below ground)
// or does not reach (a table of the upper half only).
constexpr double no_field_attenuation_db = 100;

// Throws ConversionError for a table whose directions make no grid or
// that holds a single THETA or PHI, from which no cut can be taken.
MsiFile msi_of(const PatternTable& table, const MsiOptions& options);

}  // namespace kalmur::convert
