// Far-field files in the layout openEMS's nf2ff writes, made up from a
// formula: a benchmark's many frequencies, and the faults a real run does
// not make (a missing dataset, another shape, no radiated power).
#pragma once

#include <complex>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kalmur::testing {

struct MadeUpFarField {
  int theta_count = 37;  // 0 to 180 degrees, evenly
  int phi_count = 73;    // 0 to 360 degrees, evenly
  std::vector<double> frequencies_hz{1e9};
  double radius_m = 1;
  double radiated_power_w = 1;  // at every frequency
  // E_theta and E_phi in V/m at the radius, from THETA and PHI in radians.
  std::function<std::pair<std::complex<double>, std::complex<double>>(double, double)> field;
  // The faults: frequencies from this one on have no field datasets
  // (-1: all have them); the datasets THETA major instead of PHI major.
  int frequencies_with_field = -1;
  bool theta_major = false;
};

void write_far_field(const std::string& path, const MadeUpFarField& made_up);

}  // namespace kalmur::testing
