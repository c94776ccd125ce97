// The figures on small grids worked out by hand: a beam, an omni, a lobe
// over the zenith, a null behind, a missing back sample, ties and repeated
// directions; and where a sample's direction lies.
#include "figures/pattern_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kalmur {
namespace {

using Samples = std::vector<FigureSample>;
using LevelAt = std::function<double(double elevation_deg, double azimuth_deg)>;

// Rows of vertical angles, each the azimuths given, in file order.
Samples grid(std::vector<double> verticals, std::vector<double> azimuths, const LevelAt& level_at) {
  Samples samples;
  // Each vertical angle becomes a row of every azimuth, so file order is row by row; the level
  // function gets elevation 90 - vertical, so vertical 0 is straight up, 90 the horizon and 180
  // straight down.
  for (double vertical : verticals) {
    for (double azimuth : azimuths) samples.push_back({vertical, azimuth, level_at(90 - vertical, azimuth)});
  }
  return samples;
}

// The range includes the last angle when the steps land on it exactly: steps(0, 360, 30) gives 13
// angles, so 0 and 360 both appear.
std::vector<double> steps(double first, double last, double step) {
  std::vector<double> angles;
  for (double angle = first; angle <= last; angle += step) angles.push_back(angle);
  return angles;
}

// A beam along azimuth 0 in the horizontal plane: the azimuth circle falls
// 2 dB at 30 degrees, 6 at 60, 10 at 90, 20 behind; each 45 degrees of
// elevation away costs 6 dB.
double beam_circle(double azimuth_deg) {
  // The distance from azimuth 0 the short way round, so 330 counts as 30 off and gets -2.
  const double apart = std::min(azimuth_deg, 360 - azimuth_deg);
  if (apart == 0) return 0;
  if (apart == 30) return -2;
  if (apart == 60) return -6;
  if (apart <= 150) return -10;
  return -20;
}
double beam(double elevation_deg, double azimuth_deg) {
  return beam_circle(azimuth_deg) - 6 * std::abs(elevation_deg) / 45;
}
// Five rows (vertical 0, 45, 90, 135, 180) of 13 azimuths each make 65 samples, with azimuth 360
// repeating 0.
Samples beam_grid() { return grid(steps(0, 180, 45), steps(0, 360, 30), beam); }

Samples without(Samples samples, double vertical, double azimuth) {
  // Exact equality is enough because every angle here comes from whole-number steps.
  std::erase_if(samples, [&](const FigureSample& s) { return s.vertical_deg() == vertical && s.azimuth_deg() == azimuth; });
  return samples;
}

Samples changed(Samples samples, double vertical, double azimuth, double level_db) {
  for (FigureSample& s : samples) {
    if (s.vertical_deg() == vertical && s.azimuth_deg() == azimuth) s.level_db = level_db;
  }
  return samples;
}

// A lobe leaning 10 degrees past the zenith from azimuth 0: along the
// vertical circle -2 dB at the zenith, -4 at 80 over the top on the far
// side, -2 at 70 and -8 at 60 on the near side; along its azimuth circle
// -1 dB 10 degrees off, -5 at 20 and -4 behind. The rest lies at -30.
double over_the_zenith(double elevation_deg, double azimuth_deg) {
  // Straight up is the same direction for every azimuth, so it is -2 whatever the azimuth.
  if (elevation_deg == 90) return -2;
  const double apart = std::min(azimuth_deg, 360 - azimuth_deg);
  if (elevation_deg == 80) {
    // Elevation 80 at azimuth 180 lies 100 degrees from the horizon along azimuth 0's vertical
    // circle, past the zenith.
    if (apart == 180) return -4;
    return apart == 0 ? 0 : apart == 10 ? -1 : apart == 20 ? -5 : -30;
  }
  if (apart == 0) return elevation_deg == 70 ? -2 : elevation_deg == 60 ? -8 : -30;
  return -30;
}

struct Expected {
  // An absent value means the figure must be missing; the all-absent default is what the "no
  // samples" case expects.
  std::optional<double> peak_db, peak_elevation, peak_azimuth;
  std::optional<double> front_to_back_db, front_to_rear_db;
  std::optional<double> beamwidth_azimuth, beamwidth_elevation;
  bool omnidirectional = false;
};

struct Case {
  std::string name;
  Samples samples;
  Expected expected;
};

void expect_near(const char* figure, const std::optional<double>& actual, const std::optional<double>& expected) {
  // A mismatch in presence stops only this helper, so the other figures of the case are still
  // checked.
  ASSERT_EQ(actual.has_value(), expected.has_value()) << figure;
  if (expected) {
    EXPECT_NEAR(*actual, *expected, 1e-9) << figure;
  }
}

std::optional<double> width(const std::optional<Beamwidth>& beamwidth) {
  return beamwidth ? std::optional(beamwidth->width_deg) : std::nullopt;
}

TEST(PatternFigures, HandWorkedGrids) {
  // A crossing at 3 dB below the peak, between a sample `before_db` and
  // the next `after_db` that lies `step` further.
  const auto crossing = [](double peak_db, double before_db, double after_db, double step) {
    // Linear interpolation in dB: between the beam's -2 at 30 and -6 at 60, the -3 line lies 30 *
    // 1 / 4 = 7.5 further, at 37.5. From 0 at the peak to -6 at 45 degrees it lies 45 * 3 / 6 =
    // 22.5 away.
    return step * (before_db - (peak_db - 3)) / (before_db - after_db);
  };
  const double beam_half_width = 30 + crossing(0, -2, -6, 30);  // 37.5
  const double beam_half_height = crossing(0, 0, -6, 45);       // 22.5
  // The tie case shows that the back and rear are read on the peak's own elevation circle. At
  // elevation 45 the back is -20 - 6 = -26 and the rear's strongest sample is -10 - 6 = -16. In
  // the beam, the rear's -10 spans azimuths 90 to 270, while the back at 180 is -20.
  const Case cases[] = {
      {"beam", beam_grid(), {0, 0, 0, 20, 10, 2 * beam_half_width, 2 * beam_half_height}},
      {"omni: a vertical dipole",
       grid(steps(0, 180, 45), steps(0, 360, 30), [](double elevation, double) { return -6 * std::abs(elevation) / 45; }),
       {0, 0, 0, 0, 0, std::nullopt, 2 * beam_half_height, true}},
      {"lobe over the zenith",
       grid(steps(0, 90, 10), steps(0, 350, 10), over_the_zenith),
       {0, 80, 0, 4, 4, 2 * (10 + crossing(0, -1, -5, 10)),
        (10 + crossing(0, -2, -4, 10)) + (10 + crossing(0, -2, -8, 10))}},
      {"null behind: NEC's no-field level as it stands",
       changed(changed(beam_grid(), 90, 180, -999.99), 90, 60, -999.99),
       {0, 0, 0, 999.99, 10, 30 + crossing(0, -2, -999.99, 30) + beam_half_width, 2 * beam_half_height}},
      {"missing back sample", without(beam_grid(), 90, 180),
       {0, 0, 0, std::nullopt, 10, 2 * beam_half_width, 2 * beam_half_height}},
      {"tie: the first in file order (the row above comes first)", changed(beam_grid(), 45, 0, 0),
       {0, 45, 0, 26, 16, 2 * crossing(0, 0, -8, 30), crossing(0, 0, -12, 45) + 45 + crossing(0, 0, -6, 45)}},
      {"a repeated direction: the first sample counts (PHI 0 and 360)",
       changed(beam_grid(), 90, 360, 5), {0, 0, 0, 20, 10, 2 * beam_half_width, 2 * beam_half_height}},
      {"the back named again further on: the first sample counts",
       [] {
         Samples samples = beam_grid();
         // Vertical 90, azimuth -180 is the same direction as azimuth 180, so its -1 is ignored
         // and front-to-back stays 20.
         samples.push_back({90, -180, -1});
         return samples;
       }(),
       {0, 0, 0, 20, 10, 2 * beam_half_width, 2 * beam_half_height}},
      {"a peak straight up: no azimuth figures",
       grid(steps(0, 90, 45), steps(0, 330, 30), [](double elevation, double) { return elevation == 90 ? 0 : -6 * (90 - elevation) / 45; }),
       {0, 90, 0, std::nullopt, std::nullopt, std::nullopt, 2 * crossing(0, 0, -6, 45)}},
      {"no samples below the horizon: the elevation walk ends without falling",
       grid(steps(0, 90, 45), steps(0, 360, 30), beam), {0, 0, 0, 20, 10, 2 * beam_half_width, std::nullopt}},
      {"one azimuth circle of two samples: too few for widths",
       {{90, 0, 0}, {90, 180, -10}}, {0, 0, 0, 10, 10, std::nullopt, std::nullopt}},
      {"no samples", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PatternFigures figures = figures_of(c.samples);
    const Expected& e = c.expected;
    // The count covers every input sample, including ignored repeats: 66 in the case with the back
    // named again.
    EXPECT_EQ(figures.samples, static_cast<int>(c.samples.size()));
    expect_near("peak", figures.peak_db, e.peak_db);
    expect_near("peak elevation", figures.peak ? std::optional(figures.peak->elevation_deg) : std::nullopt,
                e.peak_elevation);
    expect_near("peak azimuth", figures.peak ? std::optional(figures.peak->azimuth_deg) : std::nullopt,
                e.peak_azimuth);
    expect_near("front-to-back", figures.front_to_back_db, e.front_to_back_db);
    expect_near("front-to-rear", figures.front_to_rear_db, e.front_to_rear_db);
    expect_near("azimuth beamwidth", width(figures.beamwidth_azimuth), e.beamwidth_azimuth);
    expect_near("elevation beamwidth", width(figures.beamwidth_elevation), e.beamwidth_elevation);
    EXPECT_EQ(figures.omnidirectional, e.omnidirectional);
  }
}

TEST(PatternFigures, CrossingsLieWhereTheWalksFoundThem) {
  const PatternFigures beam = figures_of(beam_grid());
  ASSERT_TRUE(beam.beamwidth_azimuth && beam.beamwidth_elevation);
  // Edges are offsets from the peak: -37.5 and 37.5 in azimuth, and in elevation -22.5 and 22.5
  // about the horizontal peak.
  EXPECT_DOUBLE_EQ(beam.beamwidth_azimuth->from_deg, -37.5);
  EXPECT_DOUBLE_EQ(beam.beamwidth_azimuth->to_deg, 37.5);
  EXPECT_DOUBLE_EQ(beam.beamwidth_elevation->from_deg, -22.5);
  EXPECT_DOUBLE_EQ(beam.beamwidth_elevation->to_deg, 22.5);
  // Past the zenith the walk counts on: 95 is 85 on the far side.
  const PatternFigures lobe = figures_of(grid(steps(0, 90, 10), steps(0, 350, 10), over_the_zenith));
  ASSERT_TRUE(lobe.beamwidth_elevation);
  // The lobe peaks at elevation 80 and crosses 15 degrees further up, 10 + 5, giving 95.
  EXPECT_NEAR(lobe.beamwidth_elevation->to_deg, 95, 1e-9);
}

TEST(PatternFigures, RangesAndSteps) {
  const PatternFigures beam = figures_of(beam_grid());
  EXPECT_EQ(beam.samples, 5 * 13);
  EXPECT_EQ(beam.vertical_angles.count, 5);
  EXPECT_EQ(beam.vertical_angles.first_deg, 0);
  EXPECT_EQ(beam.vertical_angles.last_deg, 180);
  EXPECT_EQ(beam.vertical_angles.step_deg, 45);
  EXPECT_EQ(beam.azimuths.count, 13);
  EXPECT_EQ(beam.azimuths.step_deg, 30);
  // The distinct vertical angles 0, 10 and 30 count as 3, with the repeated 10 counted once; their
  // gaps of 10 and 20 differ, so there is no step.
  const PatternFigures uneven = figures_of(Samples{{0, 0, 0}, {10, 0, 0}, {30, 5, 0}, {10, 5, 0}});
  EXPECT_EQ(uneven.vertical_angles.count, 3);
  EXPECT_FALSE(uneven.vertical_angles.step_deg);
  EXPECT_EQ(uneven.azimuths.step_deg, 5);
  const PatternFigures single = figures_of(Samples{{90, 0, 0}});
  EXPECT_EQ(single.vertical_angles.count, 1);
  EXPECT_FALSE(single.vertical_angles.step_deg);
  // Each angle twice, at the ends of the range the angles can take and
  // just below 0, and more distinct ones than a small set holds.
  Samples edges;
  for (int pass = 0; pass < 2; ++pass) {
    // The repeats show that duplicates count once: four distinct vertical angles, and azimuths 0
    // down to -0.99 make 100 with step 0.01.
    for (double vertical : {-0.01, -32767.0, 32767.0, 0.0}) edges.push_back({vertical, 0, 0});
    for (int azimuth = 0; azimuth < 100; ++azimuth) edges.push_back({0, -0.01 * azimuth, 0});
  }
  const PatternFigures at_edges = figures_of(edges);
  EXPECT_EQ(at_edges.vertical_angles.count, 4);
  EXPECT_EQ(at_edges.vertical_angles.first_deg, -32767);
  EXPECT_EQ(at_edges.vertical_angles.last_deg, 32767);
  EXPECT_EQ(at_edges.azimuths.count, 100);
  EXPECT_EQ(at_edges.azimuths.first_deg, -0.99);
  EXPECT_EQ(at_edges.azimuths.step_deg, 0.01);
}

TEST(PatternFigures, DirectionsFoldOverThePoles) {
  struct DirectionCase {
    double vertical, azimuth;
    double elevation, folded_azimuth;
  };
  // Elevation is 90 - vertical, folded at the poles. Vertical -10 gives 100, which is 80 on the
  // far side, so the azimuth turns by 180. At either pole the azimuth becomes 0. Vertical 89.994
  // gives 0.006, which is expected as 0.01.
  const DirectionCase cases[] = {
      {90, 0, 0, 0},       {0, 123, 90, 0},      {180, 45, -90, 0},   {90, 360, 0, 0},
      {90, -10, 0, 350},   {-10, 0, 80, 180},    {190, 10, -80, 190}, {450, 20, 0, 20},
      {60, 725, 30, 5},    {89.994, 0, 0.01, 0}, {-90, 90, 180 - 180, 270},
  };
  for (const DirectionCase& c : cases) {
    const Direction direction = direction_of(c.vertical, c.azimuth);
    EXPECT_DOUBLE_EQ(direction.elevation_deg, c.elevation) << c.vertical << " " << c.azimuth;
    EXPECT_DOUBLE_EQ(direction.azimuth_deg, c.folded_azimuth) << c.vertical << " " << c.azimuth;
  }
}

TEST(PatternFigures, LevelsReadAsWritten) {
  // A plain float-to-double conversion of -22.23f is not exactly -22.23, so the level must be read
  // as its decimal.
  EXPECT_EQ(decimal_of(-22.23f), -22.23);
  EXPECT_EQ(decimal_of(11.89f), 11.89);
  EXPECT_EQ(decimal_of(-999.99f), -999.99);
}

TEST(PatternFigures, CutsGoAlongTheWalks) {
  const Samples lobe = grid(steps(0, 90, 10), steps(0, 350, 10), over_the_zenith);
  // The vertical cut at azimuth 0 climbs to the zenith and goes on down azimuth 180's side. There,
  // elevation 80 becomes angle 100 with level -4.
  const std::vector<CutSample> vertical = elevation_cut(lobe, 0);
  // Elevations 0 to 90 at azimuth 0, then 100 to 180 down the far side;
  // straight up once.
  ASSERT_EQ(vertical.size(), 19u);
  EXPECT_EQ(vertical.front().angle_deg, 0);
  EXPECT_EQ(vertical[9].angle_deg, 90);
  EXPECT_EQ(vertical[10].angle_deg, 100);
  EXPECT_EQ(vertical[10].level_db, -4);
  EXPECT_EQ(vertical.back().angle_deg, 180);
  const std::vector<CutSample> circle = azimuth_cut(beam_grid(), 0);
  // Azimuth 360 repeats 0 and is dropped, leaving 12, with index 6 at azimuth 180.
  ASSERT_EQ(circle.size(), 12u);  // 360 is 0 again
  EXPECT_EQ(circle[6].angle_deg, 180);
  EXPECT_EQ(circle[6].level_db, -20);
}

}  // namespace
}  // namespace kalmur
