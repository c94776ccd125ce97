// The cuts are sampled from the table rather than picked from its rows,
// so that a table of any THETA and PHI step (5 degrees from a NEC deck,
// 1 from a rebuilt antenna file) gives the 360 whole degrees a planning
// tool reads.
#include "convert/msi/msi_cuts.h"

#include <algorithm>
#include <cmath>

#include "convert/conversion_error.h"
#include "convert/table_lookup.h"
#include "convert/text_lines.h"

namespace kalmur::convert {

namespace {

constexpr double half_power_db = 3;

// The direction of a cut's angle, the boresight at `boresight_phi`: the
// inverse of the angle table the reader's rebuild uses.
struct TableDirection {
  double theta_deg, phi_deg;
};

TableDirection horizontal_direction(int h, double boresight_phi, double elevation_deg) {
  return {90 - elevation_deg, boresight_phi + (cut_points - h) % cut_points};
}

TableDirection vertical_direction(int v, double boresight_phi) {
  if (v <= 90) return {90.0 + v, boresight_phi};
  if (v < 270) return {270.0 - v, boresight_phi + 180};
  return {v - 270.0, boresight_phi};
}

double attenuation(const TableLookup& lookup, TableDirection direction) {
  const std::optional<double> level = lookup.level_at(direction.theta_deg, direction.phi_deg);
  if (!level) return no_field_attenuation_db;
  // 0 rather than -0, which would print as -0.00.
  return std::max(0.0, std::min(lookup.peak_level_db() - *level, no_field_attenuation_db));
}

// How far from `start` the cut first falls `half_power_db` below its value
// there, walking by `step` (+1 or -1), interpolated between the degrees.
std::optional<double> walk_to_half_power(const Cut& cut, int start, int step) {
  const double limit = cut[start] + half_power_db;
  for (int distance = 1; distance < cut_points; ++distance) {
    const double before = cut[((start + (distance - 1) * step) % cut_points + cut_points) % cut_points];
    const double here = cut[((start + distance * step) % cut_points + cut_points) % cut_points];
    if (here >= limit) return distance - 1 + (limit - before) / (here - before);
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> half_power_width_deg(const Cut& cut) {
  const int least = static_cast<int>(std::min_element(cut.begin(), cut.end()) - cut.begin());
  const std::optional<double> one_way = walk_to_half_power(cut, least, 1);
  const std::optional<double> other_way = walk_to_half_power(cut, least, -1);
  if (!one_way || !other_way) return std::nullopt;
  return *one_way + *other_way;
}

MsiFile msi_of(const PatternTable& table, const MsiOptions& options) {
  const TableLookup lookup(table);
  if (lookup.theta_count() < 2 || lookup.phi_count() < 2) {
    throw ConversionError("the table holds a single " + std::string(lookup.theta_count() < 2 ? "THETA" : "PHI") +
                          ": an MSI file takes a horizontal and a vertical cut, which need more of both");
  }
  const double boresight_phi = lookup.peak_phi_deg();
  const double elevation_deg = options.elevation_deg.value_or(0);
  MsiFile file;
  file.name = options.name;
  file.frequency_mhz = table.frequency_mhz;
  file.gain_dbi = lookup.peak_level_db() + table.dbi_at_0_db;
  for (int angle = 0; angle < cut_points; ++angle) {
    file.horizontal[angle] = attenuation(lookup, horizontal_direction(angle, boresight_phi, elevation_deg));
    file.vertical[angle] = attenuation(lookup, vertical_direction(angle, boresight_phi));
  }
  file.h_width_deg = half_power_width_deg(file.horizontal);
  file.v_width_deg = half_power_width_deg(file.vertical);
  file.front_to_back_db = file.horizontal[180] - file.horizontal[0];
  for (const std::string& label : table.labels) {
    if (label != file.name) file.comments.push_back(label);
  }
  if (options.elevation_deg) {
    file.comments.push_back("HORIZONTAL CUT AT " + shortest_text(*options.elevation_deg) + " DEG ELEVATION");
  }
  return file;
}

}  // namespace kalmur::convert
