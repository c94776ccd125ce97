// The figures of two patterns against each other, B - A: what a change to
// a design, or a step across a band, did to the peak, the front-to-back and
// front-to-rear ratios, the beamwidths and where the peak points.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "figures/figures_report.h"

namespace kalmur {

// One figure's change, or why there is none: a figure that one pattern
// lacks has no change rather than a made-up one.
struct FigureChange {
  std::optional<double> b_minus_a;
  std::string why_none;  // "A has none", "neither has one", "B is omnidirectional"
};

struct FiguresDifference {
  FigureChange peak_db;                  // the levels as the files give them
  FigureChange peak_dbi;                 // where both files say what their 0 dB is
  FigureChange front_to_back_db;
  FigureChange front_to_rear_db;
  FigureChange beamwidth_azimuth_deg;
  FigureChange beamwidth_elevation_deg;
  FigureChange peak_azimuth_deg;         // the short way round, -180 to 180
  FigureChange peak_elevation_deg;
};

FiguresDifference figures_difference(const FiguresReport& a, const FiguresReport& b);

// Lines of "name  change" as the figures' text block has them, rounded to
// hundredths and signed ("+3.00 dB", "0.00 deg", "n/a (A has none)").
std::vector<std::string> difference_lines(const FiguresDifference& difference);

}  // namespace kalmur
