// The level scales.
#include "geometry/level_scale.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace kalmur {

namespace {

// The base of the handbooks' scale: each 2 dB down takes the radius to 0.89.
constexpr long double arrl_step = 0.89L;

// The floor as a depth, whatever its sign: a floor of -30 or of 30 both give 30.
long double floor_depth_db(const LevelScale& scale) { return std::fabs(static_cast<long double>(scale.floor_db)); }

}  // namespace

// 4 dB below the peak gives 0.631 on voltage, 0.398 on power, 0.89^2 = 0.7921 on arrl and, with a
// -30 dB floor, 1 - 4/30 = 0.867 on decibel, which stops at 0 past the floor.
long double radius_fraction(const LevelScale& scale, long double below_peak_db) {
  switch (scale.kind) {
    case ScaleKind::Voltage: return std::pow(10.0L, -below_peak_db / 20.0L);
    case ScaleKind::Power: return std::pow(10.0L, -below_peak_db / 10.0L);
    case ScaleKind::Arrl: return std::pow(arrl_step, below_peak_db / 2.0L);
    case ScaleKind::Decibel: return std::fmax(0.0L, 1.0L - below_peak_db / floor_depth_db(scale));
  }
  return 0.0L;
}

long double below_peak_db(const LevelScale& scale, long double fraction) {
  // A fraction of 0 or less has no logarithm; only the decibel scale, clamped to 0, gives a finite
  // depth there: its floor's.
  if (fraction <= 0.0L && scale.kind != ScaleKind::Decibel) return std::numeric_limits<long double>::infinity();
  switch (scale.kind) {
    case ScaleKind::Voltage: return -20.0L * std::log10(fraction);
    case ScaleKind::Power: return -10.0L * std::log10(fraction);
    case ScaleKind::Arrl: return 2.0L * std::log(fraction) / std::log(arrl_step);
    case ScaleKind::Decibel: return floor_depth_db(scale) * (1.0L - std::fmax(0.0L, fraction));
  }
  return 0.0L;
}

std::string scale_name(const LevelScale& scale) {
  switch (scale.kind) {
    case ScaleKind::Voltage: return "voltage";
    case ScaleKind::Power: return "power";
    case ScaleKind::Arrl: return "arrl";
    case ScaleKind::Decibel: break;
  }
  char text[32];
  // A floor of -30 reads db:-30, since %g drops the trailing zeros.
  std::snprintf(text, sizeof text, "db:%g", static_cast<double>(scale.floor_db));
  return text;
}

}  // namespace kalmur
