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
#include "figures/pattern_figures.h"

namespace kalmur::convert {

namespace {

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

// The pattern's own figures, worked out from every direction of the
// table as the converter's list and kalmur's figures give them.
void take_figures(MsiFile& file, const PatternTable& table) {
  std::vector<FigureSample> samples;
  samples.reserve(table.samples.size());
  for (const PatternSample& sample : table.samples) samples.push_back({sample.theta_deg, sample.phi_deg, sample.total_db});
  const PatternFigures figures = figures_of(samples);
  if (figures.beamwidth_azimuth) file.h_width_deg = figures.beamwidth_azimuth->width_deg;
  if (figures.beamwidth_elevation) file.v_width_deg = figures.beamwidth_elevation->width_deg;
  file.front_to_back_db = figures.front_to_back_db;
}

}  // namespace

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
  take_figures(file, table);
  for (const std::string& label : table.labels) {
    if (label != file.name) file.comments.push_back(label);
  }
  if (options.elevation_deg) {
    file.comments.push_back("HORIZONTAL CUT AT " + shortest_text(*options.elevation_deg) + " DEG ELEVATION");
  }
  return file;
}

}  // namespace kalmur::convert
