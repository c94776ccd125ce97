// Both methods work in each half (in front, behind) from where the two
// cuts cross in that half: at boresight, or straight behind. A vendor's
// cuts are each normalised to their own peak, so subtracting the crossing
// once keeps a tilted beam's vertical cut whole instead of counting the
// horizon's loss twice.
#include "convert/msi/msi_rebuild.h"

#include <algorithm>
#include <cmath>

namespace kalmur::convert {

namespace {

struct CutAngles {
  int h = 0;           // bearing on the horizontal cut
  int v = 0;           // angle on the vertical cut
  int crossing_h = 0;  // where the vertical cut's plane meets the horizontal cut: 0 or 180
  int horizon_v = 0;   // where the vertical cut meets the horizon in this half: 0 or 180
};

CutAngles cut_angles(int theta_deg, int phi_deg) {
  const int phi = ((phi_deg % cut_points) + cut_points) % cut_points;
  CutAngles angles;
  angles.h = (cut_points - phi) % cut_points;
  if (phi < 90 || phi > 270) {
    angles.v = theta_deg >= 90 ? theta_deg - 90 : theta_deg + 270;
  } else {
    angles.v = 270 - theta_deg;
    angles.crossing_h = 180;
    angles.horizon_v = 180;
  }
  return angles;
}

double power_ratio_from(double attenuation_db, double reference_db) {
  return std::pow(10.0, -std::fabs(attenuation_db - reference_db) / 10);
}

double cross_weighted(const MsiFile& file, const CutAngles& at) {
  const double crossing = file.horizontal[at.crossing_h];
  const double horizon = file.vertical[at.horizon_v];
  const double from_horizontal = file.horizontal[at.h] + (horizon - crossing);
  const double from_vertical = file.vertical[at.v];
  const double hn = power_ratio_from(file.horizontal[at.h], crossing);
  const double vn = power_ratio_from(file.vertical[at.v], horizon);
  const double w1 = vn * (1 - hn);
  const double w2 = hn * (1 - vn);
  if (w1 == 0 && w2 == 0) return from_vertical;  // on both planes, where both estimates agree
  // The weights' 2-norm, the method's usual choice: a plain weighted mean
  // (their sum) would fill the space between the cuts, where this lets the
  // pattern fall off.
  const double norm = std::hypot(w1, w2);
  // Each weight divided first, so that on a cut's plane its own estimate
  // comes out times exactly 1.
  return from_horizontal * (w1 / norm) + from_vertical * (w2 / norm);
}

}  // namespace

std::string_view rebuild_name(Rebuild rebuild) {
  return rebuild == Rebuild::Summing ? "SUMMING" : "CROSS-WEIGHTED";
}

double rebuilt_attenuation(const MsiFile& file, Rebuild rebuild, int theta_deg, int phi_deg) {
  const CutAngles at = cut_angles(theta_deg, phi_deg);
  // Behind, a horizontal cut stronger to the side than straight back and a
  // vertical cut stronger above or below than straight back would add up
  // to more than the peak; nothing is.
  if (rebuild == Rebuild::CrossWeighted) return std::max(0.0, cross_weighted(file, at));
  // On the vertical cut's plane the sum is the vertical cut itself, taken
  // as it is so that no rounding moves it.
  if (at.h == at.crossing_h) return file.vertical[at.v];
  return std::max(0.0, file.horizontal[at.h] + (file.vertical[at.v] - file.horizontal[at.crossing_h]));
}

PatternTable table_of(const MsiFile& file, Rebuild rebuild) {
  PatternTable table;
  table.frequency_mhz = file.frequency_mhz;
  table.dbi_at_0_db = file.gain_dbi;
  if (!file.name.empty()) table.labels.push_back(file.name);
  if (!file.make.empty()) table.labels.push_back("MAKE " + file.make);
  if (!file.tilt.empty()) table.labels.push_back("TILT " + file.tilt);
  for (const std::string& comment : file.comments) table.labels.push_back(comment);
  for (const auto& [key, value] : file.other_keys) table.labels.push_back(key + " " + value);
  table.labels.push_back("REBUILT IN 3-D FROM THE HORIZONTAL AND VERTICAL CUTS BY THE " +
                         std::string(rebuild_name(rebuild)) + " METHOD");
  table.samples.reserve(181 * cut_points);
  for (int theta = 0; theta <= 180; ++theta) {
    for (int phi = 0; phi < cut_points; ++phi) {
      table.samples.push_back(total_only(theta, phi, -rebuilt_attenuation(file, rebuild, theta, phi)));
    }
  }
  return table;
}

}  // namespace kalmur::convert
