// The grid is keyed by hundredths of a degree, as the listing's angles are
// printed, so that PHI 360 and 0, or 10.00 and 9.999999, are one column.
#include "convert/table_lookup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "convert/conversion_error.h"
#include "convert/pattern/grid.h"

namespace kalmur::convert {

namespace {

constexpr long long full_circle = 36000;  // hundredths of a degree

// PHI wrapped into 0 ... 35999 hundredths: 360 becomes 0, -90 becomes 27000, so 0 and 360 share
// one column.
long long phi_key(double phi_deg) { return ((hundredths(phi_deg) % full_circle) + full_circle) % full_circle; }

// A level within 0.005 of -999.99 counts as no field.
bool holds_field(double level_db) { return std::fabs(level_db - no_field_db) >= 0.005; }

// The index i of the pair around `value` and how far along it lies.
struct Between {
  std::size_t below = 0, above = 0;
  // 0 means all at `below`, 1 all at `above`.
  double fraction = 0;
};

// Needs a non-empty ascending list, which the constructor ensures; THETA outside the table by more
// than 1e-9 gives nothing.
std::optional<Between> between_thetas(const std::vector<double>& thetas, double theta) {
  constexpr double tolerance = 1e-9;
  if (theta < thetas.front() - tolerance || theta > thetas.back() + tolerance) return std::nullopt;
  const auto upper_bound = std::upper_bound(thetas.begin(), thetas.end(), theta);
  // upper_bound gives the first THETA greater than the one asked for; it is clamped to the last so
  // that a THETA equal to the last stays in range.
  const std::size_t above = std::min(static_cast<std::size_t>(upper_bound - thetas.begin()), thetas.size() - 1);
  const std::size_t below = above == 0 ? 0 : above - 1;
  // At the last THETA or beyond it (the clamped case), or with a single THETA, all weight goes on
  // one row. With {0, 10, 20}: 20 gives {2, 2, 0}; 5 gives {0, 1, 0.5}.
  if (theta >= thetas[above] || below == above) return Between{above, above, 0};
  return Between{below, above, (theta - thetas[below]) / (thetas[above] - thetas[below])};
}

Between between_phis(const std::vector<double>& phis, double phi) {
  // fmod keeps the sign, so -10 becomes 350 after the next line.
  phi = std::fmod(phi, 360.0);
  if (phi < 0) phi += 360;
  if (phis.size() == 1) return Between{0, 0, 0};
  const auto upper_bound = std::upper_bound(phis.begin(), phis.end(), phi);
  const std::size_t above = static_cast<std::size_t>(upper_bound - phis.begin());
  // Before the first or after the last PHI the pair spans PHI 0. With {0, 90, 180, 270} and 300,
  // below_phi is -90 and relative -60, so the fraction is 30 / 90 = 1/3 between index 3 and 0.
  if (above == 0 || above == phis.size()) {  // across PHI 0
    const double below_phi = phis.back() - 360;
    const double relative = above == 0 ? phi : phi - 360;
    return Between{phis.size() - 1, 0, (relative - below_phi) / (phis.front() - below_phi)};
  }
  return Between{above - 1, above, (phi - phis[above - 1]) / (phis[above] - phis[above - 1])};
}

}  // namespace

TableLookup::TableLookup(const PatternTable& table) {
  std::map<long long, std::size_t> theta_index, phi_index;
  for (const PatternSample& sample : table.samples) {
    // Only distinct keys are kept; their indices are set once all are known.
    theta_index.emplace(hundredths(sample.theta_deg), 0);
    phi_index.emplace(phi_key(sample.phi_deg), 0);
  }
  // An empty table would leave the index lists empty, which between_thetas cannot take.
  if (table.samples.empty()) throw ConversionError("the table holds no directions");
  // Every PHI at every THETA: more cells than samples cannot all be filled.
  if (theta_index.size() * phi_index.size() > table.samples.size()) {
    // This only rejects early; with duplicate directions there can be enough samples and still a
    // hole, which the NaN scan below finds.
    throw ConversionError("the table's directions do not make a grid: each THETA needs the same PHIs");
  }
  // Maps iterate in ascending key order, so indices follow ascending angle.
  for (auto& [key, index] : theta_index) {
    index = thetas_.size();
    thetas_.push_back(static_cast<double>(key) / 100);
  }
  for (auto& [key, index] : phi_index) {
    index = phis_.size();
    phis_.push_back(static_cast<double>(key) / 100);
  }
  // NaN marks a cell no sample has filled.
  levels_.assign(thetas_.size() * phis_.size(), std::numeric_limits<double>::quiet_NaN());
  bool first = true;
  for (const PatternSample& sample : table.samples) {
    double& cell = levels_[theta_index[hundredths(sample.theta_deg)] * phis_.size() + phi_index[phi_key(sample.phi_deg)]];
    // The first sample of a cell wins, so a PHI 360 after a PHI 0 is ignored.
    if (std::isnan(cell)) cell = sample.total_db;
    // Every sample counts, duplicates too; the strict > keeps the first of equal peaks. The THETA
    // kept is the sample's own, while PHI is wrapped.
    if (first || sample.total_db > peak_level_db_) {
      peak_level_db_ = sample.total_db;
      peak_theta_deg_ = sample.theta_deg;
      peak_phi_deg_ = static_cast<double>(phi_key(sample.phi_deg)) / 100;
      first = false;
    }
  }
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    if (std::isnan(levels_[i])) {
      char where[96];
      // The cell index splits into a THETA index (i / PHI count) and a PHI index (i % PHI count).
      std::snprintf(where, sizeof where, "THETA %g has no PHI %g", thetas_[i / phis_.size()], phis_[i % phis_.size()]);
      throw ConversionError(std::string("the table's directions do not make a grid: ") + where);
    }
  }
}

std::optional<double> TableLookup::at_grid(std::size_t theta_index, std::size_t phi_index) const {
  const double level = levels_[theta_index * phis_.size() + phi_index];
  if (!holds_field(level)) return std::nullopt;
  return level;
}

std::optional<double> TableLookup::level_at(double theta_deg, double phi_deg) const {
  const std::optional<Between> theta = between_thetas(thetas_, theta_deg);
  if (!theta) return std::nullopt;
  const Between phi = between_phis(phis_, phi_deg);
  double level = 0;
  for (const auto& [t, t_weight] : {std::pair{theta->below, 1 - theta->fraction}, std::pair{theta->above, theta->fraction}}) {
    for (const auto& [p, p_weight] : {std::pair{phi.below, 1 - phi.fraction}, std::pair{phi.above, phi.fraction}}) {
      const double weight = t_weight * p_weight;
      // A corner with weight zero is not read, so a direction on a grid line does not need its
      // neighbour to hold field.
      if (weight == 0) continue;
      const std::optional<double> corner = at_grid(t, p);
      // Any weighted corner without field gives nothing, rather than mixing -999.99 into the sum.
      if (!corner) return std::nullopt;
      level += weight * *corner;
    }
  }
  return level;
}

}  // namespace kalmur::convert
