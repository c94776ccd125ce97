// A table's total level at any direction, interpolated between its
// directions: what a writer needs that samples a pattern at angles of its
// own (the cuts of an antenna file).
#pragma once

#include <optional>
#include <vector>

#include "convert/pattern_table.h"

namespace kalmur::convert {

class TableLookup {
 public:
  // Throws ConversionError when the table's directions do not make a grid:
  // every PHI at every THETA.
  explicit TableLookup(const PatternTable& table);

  // The total level, linear in THETA and PHI between the four directions
  // around (PHI taken round the circle); nothing where THETA lies outside
  // the table's or one of the four holds no field.
  std::optional<double> level_at(double theta_deg, double phi_deg) const;

  // The direction of the largest total level (the first of equal ones).
  double peak_theta_deg() const { return peak_theta_deg_; }
  double peak_phi_deg() const { return peak_phi_deg_; }
  double peak_level_db() const { return peak_level_db_; }
  std::size_t theta_count() const { return thetas_.size(); }
  std::size_t phi_count() const { return phis_.size(); }

 private:
  std::optional<double> at_grid(std::size_t theta_index, std::size_t phi_index) const;

  std::vector<double> thetas_;  // ascending
  std::vector<double> phis_;    // ascending, 0 to under 360
  std::vector<double> levels_;  // theta index * phis + phi index
  double peak_theta_deg_ = 0, peak_phi_deg_ = 0, peak_level_db_ = 0;
};

}  // namespace kalmur::convert
