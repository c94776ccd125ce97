// The polar plot on small cuts: where a level lands, where the -3 dB
// points fall and are marked, and that a pattern of one level everywhere
// is a circle.
#include "render/polar_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kalmur::testing {
namespace {

// Levels every 10 degrees round the circle from a function of the angle.
PolarCut cut_of(CutKind kind, double (*level_at)(double)) {
  PolarCut cut{kind, 0, {}};
  for (int angle = 0; angle < 360; angle += 10) cut.samples.push_back({static_cast<double>(angle), level_at(angle)});
  return cut;
}

double omni(double) { return -4.0; }
// 0 dB at azimuth 0, 6 dB down 10 degrees either side, 20 dB down elsewhere.
double narrow_beam(double angle) {
  if (angle == 0) return 0;
  return angle == 10 || angle == 350 ? -6 : -20;
}

Screen drawn(const PolarCut& cut, double peak_db) {
  Screen screen;
  draw_polar_plot(screen, cut, peak_db, voltage_fraction, {});
  return screen;
}

TEST(PolarPixel, AngleZeroIsToTheRightAndAnglesTurnCounterClockwise) {
  const PolarFrame frame;  // centre (200, 264), radius 168
  struct Case { double angle_deg, fraction; PlotPixel expected; };
  const Case cases[] = {
      {0, 1, {368, 264}}, {90, 1, {200, 96}}, {180, 0.5, {116, 264}}, {270, 0.25, {200, 306}}, {45, 0, {200, 264}},
  };
  for (const Case& c : cases) EXPECT_EQ(polar_pixel(frame, c.angle_deg, c.fraction), c.expected) << c.angle_deg;
}

// A sample's level sets its distance from the centre on the voltage scale:
// the peak on the outer ring, 6.02 dB down at half of it, 20 dB down at a
// tenth; the curve passes through each sample's pixel.
TEST(PolarPlot, AKnownLevelLandsAtItsRadius) {
  struct Case { double angle_deg, level_db; int radius_px; };
  const Case cases[] = {{0, 0, 168}, {90, -6.0206, 84}, {180, -20, 17}, {270, -13.9794, 34}};
  PolarCut cut{CutKind::Azimuth, 0, {}};
  for (const Case& c : cases) cut.samples.push_back({c.angle_deg, c.level_db});
  const Screen screen = drawn(cut, 0);
  const PolarFrame frame;
  for (const Case& c : cases) {
    const int x = frame.centre_x + static_cast<int>(std::lround(c.radius_px * std::cos(c.angle_deg * M_PI / 180)));
    const int y = frame.centre_y - static_cast<int>(std::lround(c.radius_px * std::sin(c.angle_deg * M_PI / 180)));
    EXPECT_EQ(screen.read_pixel(x, y), polar_curve_attribute) << c.angle_deg;
  }
}

// The levels are drawn against the pattern's peak, not the cut's: a cut
// 6 dB under the peak everywhere is a circle of half the outer radius.
TEST(PolarPlot, OneLevelEverywhereIsACircle) {
  for (const double peak_db : {-4.0, 2.0206}) {
    SCOPED_TRACE(peak_db);
    const Screen screen = drawn(cut_of(CutKind::Azimuth, omni), peak_db);
    const PolarFrame frame;
    const double expected_px = frame.radius * voltage_fraction(peak_db + 4.0);
    int curve_pixels = 0;
    for (int y = 0; y < Screen::height; ++y) {
      for (int x = 0; x < 400; ++x) {  // the plot, left of the figures' column
        if (screen.read_pixel(x, y) != polar_curve_attribute) continue;
        ++curve_pixels;
        // The polygon's sides fall inside the circle by at most r (1 - cos 5 deg).
        const double distance = std::hypot(x - frame.centre_x, y - frame.centre_y);
        EXPECT_LE(distance, expected_px + 1) << x << "," << y;
        EXPECT_GE(distance, expected_px * std::cos(M_PI / 36) - 1) << x << "," << y;
      }
    }
    EXPECT_GT(curve_pixels, 5 * expected_px) << "the curve goes all round";
  }
}

TEST(CutHalfPowerPoints, FromTheCutsLargestLevelBothWaysByLinearDecibels) {
  auto on = [](CutKind kind, std::vector<CutSample> samples) { return PolarCut{kind, 0, std::move(samples)}; };
  struct Case {
    const char* name;
    PolarCut cut;
    std::optional<Beamwidth> expected;
  };
  const Case cases[] = {
      // Half way from 0 to -6 dB: 5 degrees either side, across azimuth 0.
      {"a beam across 0", cut_of(CutKind::Azimuth, narrow_beam), Beamwidth{10, -5, 5}},
      {"an omni never falls", cut_of(CutKind::Azimuth, omni), std::nullopt},
      // An elevation cut has ends: from 0 at 30 degrees to -4 at 60 falls
      // 3 dB at 52.5, to -9 at 0 at 20; without the fall below, the walk
      // down reaches the first sample first.
      {"a vertical cut that reaches its end",
       on(CutKind::Elevation, {{0, -1}, {30, 0}, {60, -4}, {90, -10}}), std::nullopt},
      {"a vertical cut",
       on(CutKind::Elevation, {{0, -9}, {30, 0}, {60, -4}, {90, -10}}), Beamwidth{52.5 - 20, 20, 52.5}},
      // The -3 dB line is the cut's own peak less 3, wherever the pattern's is.
      {"a cut under the peak", on(CutKind::Azimuth, {{0, -16}, {90, -10}, {180, -16}, {270, -40}}),
       Beamwidth{90, 45, 135}},
      {"two samples", on(CutKind::Azimuth, {{0, 0}, {180, -10}}), std::nullopt},
      // Peaks at both ends and over the zenith: the walk goes from the one
      // inside, 0 to -10 dB over 90 degrees crossing at 27 either side.
      {"a vertical cut that peaks at its ends too",
       on(CutKind::Elevation, {{-90, 0}, {0, -10}, {90, 0}, {180, -10}, {270, 0}}), Beamwidth{54, 63, 117}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Beamwidth> points = cut_half_power_points(c.cut);
    ASSERT_EQ(points.has_value(), c.expected.has_value());
    if (!points) continue;
    EXPECT_NEAR(points->width_deg, c.expected->width_deg, 1e-9);
    EXPECT_NEAR(points->from_deg, c.expected->from_deg, 1e-9);
    EXPECT_NEAR(points->to_deg, c.expected->to_deg, 1e-9);
  }
}

// The marks sit on the curve's -3 dB points, at 3 dB under the cut's peak
// on the scale, and the plot returns what it marked.
TEST(PolarPlot, MarksTheHalfPowerPoints) {
  Screen screen;
  const std::optional<Beamwidth> marked =
      draw_polar_plot(screen, cut_of(CutKind::Azimuth, narrow_beam), 0, voltage_fraction, {});
  ASSERT_TRUE(marked);
  EXPECT_NEAR(marked->width_deg, 10, 1e-9);
  const PolarFrame frame;
  for (const double angle : {-5.0, 5.0}) {
    const PlotPixel at = polar_pixel(frame, angle, voltage_fraction(3));
    EXPECT_EQ(screen.read_pixel(at.x, at.y), polar_mark_attribute) << angle;
    EXPECT_EQ(screen.read_pixel(at.x + 2, at.y - 2), polar_mark_attribute) << angle;
  }
  const PlotPixel away = polar_pixel(frame, 90, voltage_fraction(3));
  EXPECT_NE(screen.read_pixel(away.x, away.y), polar_mark_attribute);
}

}  // namespace
}  // namespace kalmur::testing

namespace kalmur::testing {
namespace {

// Two patterns on one plot against the larger peak: each curve in its own
// colour at its own radius (one 6 dB under the other at half of it), and
// the legend shows each colour beside its letter and name.
TEST(PolarComparison, BothCurvesInTheirColoursAndALegendNamingThem) {
  const PolarCut circle = cut_of(CutKind::Azimuth, omni);  // -4 dB everywhere
  PolarCut lower = circle;
  for (CutSample& sample : lower.samples) sample.level_db -= 6.0206;
  const ComparedCut first{circle, polar_curve_attribute, "before.pat"};
  const ComparedCut second{lower, polar_second_curve_attribute, "after.pat"};
  Screen screen;
  draw_polar_comparison(screen, first, second, -4.0, voltage_fraction, {"voltage", "outer ring -4.00 dB, A's peak"});
  const PolarFrame frame;
  for (const double angle : {0.0, 90.0, 180.0}) {
    const PlotPixel outer = polar_pixel(frame, angle, 1.0), inner = polar_pixel(frame, angle, 0.5);
    EXPECT_EQ(screen.read_pixel(outer.x, outer.y), polar_curve_attribute) << angle;
    EXPECT_EQ(screen.read_pixel(inner.x, inner.y), polar_second_curve_attribute) << angle;
  }
  // The legend: in the column right of the plot, a row of each colour's
  // sample piece, and text in that colour on the same rows.
  auto rows_with = [&](int attribute, int from_x, int to_x) {
    std::vector<int> rows;
    for (int y = 0; y < Screen::height; ++y) {
      for (int x = from_x; x < to_x; ++x) {
        if (screen.read_pixel(x, y) == attribute) {
          rows.push_back(y);
          break;
        }
      }
    }
    return rows;
  };
  const int column = frame.centre_x + frame.radius + 40;
  for (const int attribute : {polar_curve_attribute, polar_second_curve_attribute}) {
    SCOPED_TRACE(attribute);
    const std::vector<int> piece = rows_with(attribute, column, column + 16);
    const std::vector<int> text = rows_with(attribute, column + 24, Screen::width);
    ASSERT_FALSE(piece.empty());
    EXPECT_NE(std::find(text.begin(), text.end(), piece.front()), text.end()) << "no name beside the colour";
  }
  // A's entry above B's.
  EXPECT_LT(rows_with(polar_curve_attribute, column, column + 16).front(),
            rows_with(polar_second_curve_attribute, column, column + 16).front());
}

}  // namespace
}  // namespace kalmur::testing
