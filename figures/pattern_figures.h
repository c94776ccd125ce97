// The figures of a pattern that an engineer quotes: the peak and where it
// points, front-to-back, front-to-rear, the -3 dB beamwidths, and what the
// samples cover. Worked out from the samples alone, so that the pattern
// file's reader and the converter's table give the same figures.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kalmur {

// One sample: the direction as the pattern gives it, within 32767 degrees
// either way as every pattern source keeps it, and its level. The figures
// see an angle only to hundredths of a degree (below), so that is what a
// sample keeps: a whole count of hundredths, nearest with halves up, which
// within 32767 degrees fits 32 bits. A sample is then 16 bytes, not 24,
// on files of tens of thousands of samples.
struct FigureSample {
  std::int32_t vertical_hundredths = 0;  // 0 straight up, 9000 in the horizontal plane
  std::int32_t azimuth_hundredths = 0;
  double level_db = 0;

  FigureSample() = default;
  FigureSample(double vertical_deg, double azimuth_deg, double level_db);
  double vertical_deg() const { return vertical_hundredths / 100.0; }
  double azimuth_deg() const { return azimuth_hundredths / 100.0; }
};

// A direction as the figures name it: elevation -90 to 90 above the
// horizontal plane, azimuth 0 to under 360 (0 straight up or down).
struct Direction {
  double elevation_deg = 0;
  double azimuth_deg = 0;
};

// The distinct angles of one kind that the samples hold.
struct AngleRange {
  int count = 0;                   // distinct angles; 0 without samples
  double first_deg = 0, last_deg = 0;
  std::optional<double> step_deg;  // none for one angle or uneven steps
};

// A -3 dB beamwidth: the width between the two crossings, and where they
// lie along the walk (azimuths, or elevations along the vertical circle:
// past the zenith an elevation counts on, 100 for 80 over the top).
struct Beamwidth {
  double width_deg = 0;
  double from_deg = 0, to_deg = 0;
};

struct PatternFigures {
  int samples = 0;               // every sample, repeated directions too
  AngleRange vertical_angles;    // as the samples give them
  AngleRange azimuths;
  std::optional<double> peak_db;
  std::optional<Direction> peak;
  std::optional<double> front_to_back_db;
  std::optional<double> front_to_rear_db;
  std::optional<Beamwidth> beamwidth_azimuth;
  std::optional<Beamwidth> beamwidth_elevation;
  bool omnidirectional = false;  // the azimuth circle never falls 3 dB
};

// A single-precision level as the double its shortest decimal names:
// -22.23f gives -22.23, not -22.229999542236328, so that figures worked out
// from it read as the file wrote them.
double decimal_of(float level_db);

// The direction a sample names: elevation 90 - vertical, folded over the
// poles into -90 to 90 (turning the azimuth half a circle), azimuth taken
// into 0 to under 360. Angles are taken to hundredths of a degree, the
// finest any pattern source gives.
Direction direction_of(double vertical_deg, double azimuth_deg);

// The figures of `samples`, in their order: the first of two samples that
// name one direction is the one that counts, and the first of two equal
// levels is the peak. A figure whose samples are not there stays empty.
PatternFigures figures_of(std::span<const FigureSample> samples);

// The samples that the walks of the figures go along, in walk order, for
// anything that draws or reports a cut (only the first sample of each
// direction).
struct CutSample {
  double angle_deg;  // azimuth, or elevation along the vertical circle
  double level_db;
};
// The azimuth circle at `elevation_deg`, by rising azimuth.
std::vector<CutSample> azimuth_cut(std::span<const FigureSample> samples, double elevation_deg);
// The vertical circle through `azimuth_deg`: elevations -90 to 90 at that
// azimuth, then on over the zenith down the opposite side (90 to 270).
std::vector<CutSample> elevation_cut(std::span<const FigureSample> samples, double azimuth_deg);

}  // namespace kalmur
