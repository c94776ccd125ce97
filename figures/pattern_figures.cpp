// The figures, worked out on whole hundredths of a degree: two samples name
// one direction exactly when their hundredths agree, whatever the source
// wrote (whole degrees, 10.00, 1.0E+01), and the opposite azimuth is found
// without rounding. The levels stay as the samples give them.
#include "figures/pattern_figures.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace kalmur {

namespace {

using Hundredths = std::int64_t;
constexpr Hundredths full_circle = 36000, half_circle = 18000, quarter_circle = 9000;
constexpr double falls_by_db = 3;

// Nearest, halves up: no angle lies on a half hundredth that matters.
Hundredths hundredths_of(double degrees) { return static_cast<Hundredths>(std::floor(degrees * 100 + 0.5)); }
double degrees_of(Hundredths value) { return static_cast<double>(value) / 100; }
// Most angles are within the circle already: they are taken as they are,
// without a division, for every sample of every walk; the others take one.
Hundredths around(Hundredths angle) {
  if (angle >= 0 && angle < full_circle) [[likely]] return angle;
  const Hundredths rest = angle % full_circle;
  return rest < 0 ? rest + full_circle : rest;
}

struct Place {
  std::int32_t elevation, azimuth;
  bool operator==(const Place&) const = default;
  bool at_a_pole() const { return elevation == quarter_circle || elevation == -quarter_circle; }
  // Below 18001 x 36000, so within 32 bits.
  std::uint32_t key() const {
    return static_cast<std::uint32_t>((elevation + quarter_circle) * full_circle + azimuth);
  }
};

// Straight up or down every azimuth names the same direction.
Place place_of(Hundredths vertical, Hundredths azimuth) {
  Hundredths elevation = around(quarter_circle - vertical);
  if (elevation > half_circle) elevation -= full_circle;
  if (elevation > quarter_circle || elevation < -quarter_circle) {
    elevation = (elevation > 0 ? half_circle : -half_circle) - elevation;
    azimuth += half_circle;
  }
  return {static_cast<std::int32_t>(elevation),
          static_cast<std::int32_t>(std::abs(elevation) == quarter_circle ? 0 : around(azimuth))};
}

// A set of 32-bit keys: open addressing over a power of two, at most half
// full, growing as keys come. A slot is the key plus 1 (0 is an empty
// slot), 4 bytes: on the largest files the set of directions is, after
// the samples, the largest thing the figures hold.
class KeySet {
 public:
  // Room for `expected` keys from the start, so that a set that will hold
  // about that many never grows.
  explicit KeySet(std::size_t expected = 0) : slots_(std::bit_ceil(std::max<std::size_t>(64, expected * 2))) {}
  // Whether `key` is new, taking it in if so. No key is the largest 32-bit
  // value. A key seen already, the usual one, is found without asking
  // whether the set must grow.
  bool insert(std::uint32_t key) {
    const std::uint32_t stored = key + 1;
    std::size_t at = slot_of(slots_, key);
    while (slots_[at] != 0) {
      if (slots_[at] == stored) return false;
      at = next_slot(slots_, at);
    }
    if ((count_ + 1) * 2 > slots_.size()) {
      grow();
      place(slots_, key);
    } else {
      slots_[at] = stored;
    }
    ++count_;
    return true;
  }

 private:
  static std::size_t slot_of(const std::vector<std::uint32_t>& slots, std::uint32_t key) {
    return static_cast<std::size_t>((std::uint64_t{key} * 0x9E3779B97F4A7C15ull) >> 32) & (slots.size() - 1);
  }
  static std::size_t next_slot(const std::vector<std::uint32_t>& slots, std::size_t at) {
    return (at + 1) & (slots.size() - 1);
  }
  // Into an empty slot: `key` is not in `slots`.
  static void place(std::vector<std::uint32_t>& slots, std::uint32_t key) {
    std::size_t at = slot_of(slots, key);
    while (slots[at] != 0) at = next_slot(slots, at);
    slots[at] = key + 1;
  }
  void grow() {
    std::vector<std::uint32_t> larger(slots_.size() * 2);
    for (const std::uint32_t stored : slots_) {
      if (stored != 0) place(larger, stored - 1);
    }
    slots_ = std::move(larger);
  }
  std::vector<std::uint32_t> slots_;
  std::size_t count_ = 0;
};

Place place_of(const FigureSample& sample) { return place_of(sample.vertical_hundredths, sample.azimuth_hundredths); }

// Which samples count: the first of each direction. A sample's place is
// worked out again where it is wanted, a few integer steps, rather than
// kept: a list of places would be one more copy of the samples. The set
// of places seen goes as soon as the first of each is known. A byte a
// sample, not a bit: the walks look each one up, and a byte is taken in
// one step. The peak, the first sample of the largest level among those
// that count, is found in the same pass.
struct Directions {
  std::vector<std::uint8_t> counts;
  std::optional<std::size_t> peak;

  explicit Directions(std::span<const FigureSample> samples) : counts(samples.size()) {
    KeySet seen(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const bool first = seen.insert(place_of(samples[i]).key());
      counts[i] = first;
      if (first && (!peak || samples[i].level_db > samples[*peak].level_db)) peak = i;
    }
  }
};

struct CutPoint {
  Hundredths angle;
  double level_db;
};
using Cut = std::vector<CutPoint>;

Cut sorted(Cut cut) {
  std::sort(cut.begin(), cut.end(), [](const CutPoint& a, const CutPoint& b) { return a.angle < b.angle; });
  return cut;
}

// A sample's point on the azimuth circle at `elevation`, if it is on it.
std::optional<CutPoint> on_azimuth_circle(const Place& place, double level_db, Hundredths elevation) {
  if (place.elevation != elevation) return std::nullopt;
  return CutPoint{place.azimuth, level_db};
}

// Along the vertical circle an angle runs from -90 (straight down) at the
// azimuth, over the zenith at 90, to 270 at the opposite azimuth; straight
// down stands at the start only.
std::optional<CutPoint> on_vertical_circle(const Place& place, double level_db, Hundredths azimuth,
                                           Hundredths opposite) {
  if (place.at_a_pole() || place.azimuth == azimuth) return CutPoint{place.elevation, level_db};
  if (place.azimuth == opposite) return CutPoint{half_circle - place.elevation, level_db};
  return std::nullopt;
}

Cut azimuth_cut_of(const Directions& directions, std::span<const FigureSample> samples, Hundredths elevation) {
  Cut cut;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (!directions.counts[i]) continue;
    if (const auto point = on_azimuth_circle(place_of(samples[i]), samples[i].level_db, elevation)) {
      cut.push_back(*point);
    }
  }
  return sorted(std::move(cut));
}

Cut elevation_cut_of(const Directions& directions, std::span<const FigureSample> samples, Hundredths azimuth) {
  const Hundredths opposite = around(azimuth + half_circle);
  Cut cut;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (!directions.counts[i]) continue;
    if (const auto point = on_vertical_circle(place_of(samples[i]), samples[i].level_db, azimuth, opposite)) {
      cut.push_back(*point);
    }
  }
  return sorted(std::move(cut));
}

// Both circles through a place, in one pass over the samples, each as its
// own walk gives it.
struct CutsThrough {
  Cut azimuth, elevation;
};
CutsThrough cuts_through(const Directions& directions, std::span<const FigureSample> samples, const Place& at) {
  const Hundredths opposite = around(at.azimuth + half_circle);
  CutsThrough cuts;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (!directions.counts[i]) continue;
    const Place place = place_of(samples[i]);
    if (const auto point = on_azimuth_circle(place, samples[i].level_db, at.elevation)) cuts.azimuth.push_back(*point);
    if (const auto point = on_vertical_circle(place, samples[i].level_db, at.azimuth, opposite)) {
      cuts.elevation.push_back(*point);
    }
  }
  return {sorted(std::move(cuts.azimuth)), sorted(std::move(cuts.elevation))};
}

enum class Ends { Closed, Open };

// From the peak (at `peak`) along the cut one way (`way` +1 or -1) to the
// first sample more than 3 dB below it; the distance from the peak's angle
// to where the level crosses that line, interpolated in dB between the
// two samples around the crossing. None when the walk meets the end of the
// cut, or comes back round to the peak, without falling 3 dB.
std::optional<double> distance_to_fall(const Cut& cut, std::size_t peak, int way, Ends ends) {
  const auto n = static_cast<std::ptrdiff_t>(cut.size());
  const double line_db = cut[peak].level_db - falls_by_db;
  const auto offset_of = [&](std::ptrdiff_t at) {
    const Hundredths apart = (cut[static_cast<std::size_t>(at)].angle - cut[peak].angle) * way;
    return degrees_of(ends == Ends::Closed ? around(apart) : apart);
  };
  std::ptrdiff_t previous = static_cast<std::ptrdiff_t>(peak);
  for (std::ptrdiff_t step = 1; step < n; ++step) {
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(peak) + way * step;
    if (ends == Ends::Closed) at = ((at % n) + n) % n;
    if (at < 0 || at >= n) return std::nullopt;
    const double level = cut[static_cast<std::size_t>(at)].level_db;
    if (level < line_db) {
      const double before = cut[static_cast<std::size_t>(previous)].level_db;
      const double from = offset_of(previous);
      return from + (offset_of(at) - from) * (before - line_db) / (before - level);
    }
    previous = at;
  }
  return std::nullopt;
}

std::size_t index_of(const Cut& cut, Hundredths angle) {
  return static_cast<std::size_t>(
      std::find_if(cut.begin(), cut.end(), [angle](const CutPoint& point) { return point.angle == angle; }) -
      cut.begin());
}

// The beamwidth across the peak along a cut of at least three samples.
std::optional<Beamwidth> beamwidth_along(const Cut& cut, Hundredths peak_angle, Ends ends) {
  if (cut.size() < 3) return std::nullopt;
  const std::size_t peak = index_of(cut, peak_angle);
  const std::optional<double> up = distance_to_fall(cut, peak, +1, ends);
  const std::optional<double> down = distance_to_fall(cut, peak, -1, ends);
  if (!up || !down) return std::nullopt;
  return Beamwidth{*up + *down, degrees_of(peak_angle) - *down, degrees_of(peak_angle) + *up};
}

AngleRange range_of(std::vector<Hundredths> angles) {
  AngleRange range;
  if (angles.empty()) return range;
  std::sort(angles.begin(), angles.end());
  range.count = static_cast<int>(angles.size());
  range.first_deg = degrees_of(angles.front());
  range.last_deg = degrees_of(angles.back());
  if (angles.size() < 2) return range;
  const Hundredths step = angles[1] - angles[0];
  for (std::size_t i = 2; i < angles.size(); ++i) {
    if (angles[i] - angles[i - 1] != step) return range;
  }
  range.step_deg = degrees_of(step);
  return range;
}

// The distinct angles of one kind, as the samples give them. A pattern
// has a few hundred of each over thousands of samples: the set of those
// seen grows with them, not with the samples.
template <class AngleOf>
AngleRange distinct_range(std::span<const FigureSample> samples, AngleOf angle_of) {
  KeySet seen;
  std::vector<Hundredths> angles;
  // The samples of a row share their vertical angle: one seen just before
  // is in the set already.
  std::optional<Hundredths> previous;
  for (const FigureSample& sample : samples) {
    const Hundredths angle = angle_of(sample);
    if (angle == previous) continue;
    previous = angle;
    // Angles stay within 32767 degrees either way (the reader's whole
    // degrees, the converter's limit): their hundredths, moved up by 2^31,
    // fit 32 bits below the largest, which the set cannot hold.
    if (seen.insert(static_cast<std::uint32_t>(angle + (Hundredths{1} << 31)))) angles.push_back(angle);
  }
  return range_of(std::move(angles));
}

// The figures along the azimuth circle through the peak.
void azimuth_figures(PatternFigures& figures, const Cut& cut, const Place& peak) {
  const double peak_db = *figures.peak_db;
  // The back is on the peak's azimuth circle, opposite the peak.
  const Hundredths back = around(peak.azimuth + half_circle);
  for (const CutPoint& point : cut) {
    if (point.angle == back) figures.front_to_back_db = peak_db - point.level_db;
    const Hundredths apart = around(point.angle - peak.azimuth);
    if (apart < quarter_circle || apart > 3 * quarter_circle) continue;
    const double rear_db = peak_db - point.level_db;
    if (!figures.front_to_rear_db || rear_db < *figures.front_to_rear_db) figures.front_to_rear_db = rear_db;
  }
  if (cut.size() < 3) return;
  figures.beamwidth_azimuth = beamwidth_along(cut, peak.azimuth, Ends::Closed);
  figures.omnidirectional = std::none_of(cut.begin(), cut.end(), [&](const CutPoint& point) {
    return point.level_db < peak_db - falls_by_db;
  });
}

std::vector<CutSample> in_degrees(const Cut& cut) {
  std::vector<CutSample> result;
  result.reserve(cut.size());
  for (const CutPoint& point : cut) result.push_back({degrees_of(point.angle), point.level_db});
  return result;
}

}  // namespace

double decimal_of(float level_db) {
  char text[32];
  const char* end = std::to_chars(text, text + sizeof text, level_db).ptr;
  double value = 0;
  std::from_chars(text, end, value);
  return value;
}

FigureSample::FigureSample(double vertical_deg, double azimuth_deg, double level_db)
    : vertical_hundredths(static_cast<std::int32_t>(hundredths_of(vertical_deg))),
      azimuth_hundredths(static_cast<std::int32_t>(hundredths_of(azimuth_deg))),
      level_db(level_db) {}

Direction direction_of(double vertical_deg, double azimuth_deg) {
  const Place place = place_of(hundredths_of(vertical_deg), hundredths_of(azimuth_deg));
  return {degrees_of(place.elevation), degrees_of(place.azimuth)};
}

PatternFigures figures_of(std::span<const FigureSample> samples) {
  PatternFigures figures;
  figures.samples = static_cast<int>(samples.size());
  figures.vertical_angles = distinct_range(samples, [](const FigureSample& s) { return s.vertical_hundredths; });
  figures.azimuths = distinct_range(samples, [](const FigureSample& s) { return s.azimuth_hundredths; });
  const Directions directions(samples);
  const std::optional<std::size_t> peak_index = directions.peak;
  if (!peak_index) return figures;
  const Place peak = place_of(samples[*peak_index]);
  figures.peak_db = samples[*peak_index].level_db;
  figures.peak = Direction{degrees_of(peak.elevation), degrees_of(peak.azimuth)};
  const CutsThrough cuts = cuts_through(directions, samples, peak);
  // Straight up or down no azimuth is the peak's: no azimuth figures.
  if (!peak.at_a_pole()) azimuth_figures(figures, cuts.azimuth, peak);
  figures.beamwidth_elevation = beamwidth_along(cuts.elevation, peak.elevation, Ends::Open);
  return figures;
}

std::vector<CutSample> azimuth_cut(std::span<const FigureSample> samples, double elevation_deg) {
  return in_degrees(azimuth_cut_of(Directions(samples), samples, hundredths_of(elevation_deg)));
}

std::vector<CutSample> elevation_cut(std::span<const FigureSample> samples, double azimuth_deg) {
  return in_degrees(elevation_cut_of(Directions(samples), samples, around(hundredths_of(azimuth_deg))));
}

}  // namespace kalmur
