// From the listing's directions, in whatever order the engine wrote them,
// to whole rows of the picture's azimuths.
#include "convert/pattern/grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "convert/conversion_error.h"

namespace kalmur::convert {

namespace {

// One azimuth step in hundredths of a degree (10 degrees is 1000), the unit slot_of divides PHI
// by.
constexpr long long azimuth_step_hundredths = azimuth_step_deg * 100;
// Slot 36 of the 37 per row; slot_of and turn_azimuths wrap every other azimuth modulo this count.
constexpr int last_slot = samples_per_row - 1;  // azimuth 360, the same direction as 0

// The slot of an azimuth that is a multiple of 10 degrees; PHI 360 keeps
// its own slot, every other azimuth goes to 0 ... 350.
std::optional<int> slot_of(double phi_deg) {
  // PHI is compared in hundredths, so 9.999999 becomes 1000, step 1, slot 1.
  const long long phi = hundredths(phi_deg);
  // An azimuth off the 10-degree grid, such as 15, gives no slot, and make_grid drops that sample.
  if (phi % azimuth_step_hundredths != 0) return std::nullopt;
  const long long step = phi / azimuth_step_hundredths;
  // PHI 360 (step 36) keeps slot 36 instead of wrapping to 0, so a table that gives both ends
  // fills both.
  if (step == last_slot) return last_slot;
  // Other steps wrap into 0 ... 35, negatives too: PHI -10 is step -1, ((-1 % 36) + 36) % 36 = 35,
  // azimuth 350; PHI 370 is step 37, slot 1.
  return static_cast<int>(((step % last_slot) + last_slot) % last_slot);
}

using PartialRow = std::array<std::optional<Levels>, samples_per_row>;

std::string degrees_text(double degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", degrees);
  return text;
}

GridRow complete_row(double theta_deg, PartialRow& partial, int title_line) {
  // Each end fills the other when missing, so a table with only PHI 0 or only PHI 360 still
  // completes; if both are missing, both stay empty and the loop throws at k = 0.
  if (!partial[last_slot]) partial[last_slot] = partial[0];
  if (!partial[0]) partial[0] = partial[last_slot];
  GridRow row{theta_deg, {}};
  for (int k = 0; k < samples_per_row; ++k) {
    // The first empty slot in ascending azimuth is the one named: with a PHI step of 15, slot 1
    // (PHI 10) is missing and reported.
    if (!partial[k]) {
      throw ConversionError("the row THETA " + degrees_text(theta_deg) + " of the pattern table has no PHI " +
                                std::to_string(k * azimuth_step_deg) +
                                "; the picture takes every multiple of 10 degrees: compute the table with a PHI "
                                "step that divides 10 (10, 5, 2 or 1 degrees)",
                            title_line);
    }
    row.levels[k] = *partial[k];
  }
  return row;
}

}  // namespace

// llround rounds halves away from zero; 9.999999 * 100 = 999.9999 gives 1000.
long long hundredths(double value) { return std::llround(value * 100); }

PatternGrid make_grid(const PatternTable& table) {
  // The map orders rows by THETA in hundredths, whatever order the samples come in.
  std::map<long long, PartialRow> rows;  // by THETA, ascending
  for (const PatternSample& sample : table.samples) {
    // operator[] makes a row for each THETA, even one none of whose PHIs land on a slot; that row
    // then throws in complete_row.
    PartialRow& row = rows[hundredths(sample.theta_deg)];
    const std::optional<int> slot = slot_of(sample.phi_deg);
    // The first sample for a slot wins; later ones for the same direction, such as 10.00 after
    // 9.999999, are ignored.
    if (slot && !row[*slot]) row[*slot] = Levels{sample.first_db, sample.second_db, sample.total_db};
  }
  // Checked before any row is completed: 14999 / 37 allows 405 rows.
  if (rows.size() > static_cast<std::size_t>(largest_row_count)) {
    throw ConversionError("the pattern table has " + std::to_string(rows.size()) + " rows of THETA; the picture takes " +
                              std::to_string(largest_row_count) + " rows at most: compute it with a coarser THETA step",
                          table.title_line);
  }
  PatternGrid grid;
  // Keys go back to degrees, e.g. 4550 becomes 45.5.
  for (auto& [theta, partial] : rows) grid.rows.push_back(complete_row(theta / 100.0, partial, table.title_line));
  return grid;
}

double largest_total_db(const PatternTable& table) {
  // An empty table gives -HUGE_VAL.
  double largest = -HUGE_VAL;
  for (const PatternSample& sample : table.samples) largest = std::max(largest, sample.total_db);
  return largest;
}

void subtract_from_levels(PatternGrid& grid, double reference_db) {
  auto subtract = [reference_db](double& level_db) {
    // Levels within 0.005 of no_field_db keep -999.99 so they still read as no field.
    if (std::fabs(level_db - no_field_db) >= 0.005) level_db -= reference_db;
  };
  for (GridRow& row : grid.rows) {
    for (Levels& levels : row.levels) {
      subtract(levels.first_db);
      subtract(levels.second_db);
      subtract(levels.total_db);
    }
  }
}

void turn_azimuths(PatternGrid& grid, int turn_deg) {
  // The turn in slots, wrapped into 0 ... 35: -30 degrees is -3, then 33, which is the same as
  // turning by 330.
  const int shift = ((turn_deg / azimuth_step_deg) % last_slot + last_slot) % last_slot;
  for (GridRow& row : grid.rows) {
    std::array<Levels, samples_per_row> turned;
    for (int k = 0; k < last_slot; ++k) turned[(k + shift) % last_slot] = row.levels[k];
    // Only slots 0 ... 35 rotate; slot 36 copies the new slot 0 so azimuths 0 and 360 stay equal.
    turned[last_slot] = turned[0];
    row.levels = turned;
  }
}

}  // namespace kalmur::convert
