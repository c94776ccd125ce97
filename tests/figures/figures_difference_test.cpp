// The changes of the figures from A to B, worked out by hand: the same
// beam 3 dB stronger changes the peak alone; each figure's change, its
// sign and rounding, the short way round for the peak's azimuth, and a
// figure one pattern lacks told as such.
#include "figures/figures_difference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kalmur {
namespace {

// A beam along azimuth 0 in the horizontal plane: 2 dB down at 30
// degrees, 6 at 60, 10 at 90 to 150, 20 behind; 6 dB down for each 45
// degrees of elevation. Front-to-back 20 dB, -3 dB widths 75 and 45.
std::vector<FigureSample> beam_samples(double added_db) {
  std::vector<FigureSample> samples;
  for (double vertical = 0; vertical <= 180; vertical += 45) {
    for (double azimuth = 0; azimuth <= 360; azimuth += 30) {
      const double apart = std::min(azimuth, 360 - azimuth);
      const double circle = apart == 0 ? 0 : apart == 30 ? -2 : apart == 60 ? -6 : apart <= 150 ? -10 : -20;
      samples.push_back({vertical, azimuth, circle - 6 * std::abs(90 - vertical) / 45 + added_db});
    }
  }
  return samples;
}

FiguresReport report_of(const std::vector<FigureSample>& samples) {
  FiguresReport report;
  report.figures = figures_of(samples);
  return report;
}

TEST(FiguresDifference, TheSameBeamThreeDecibelsStrongerChangesThePeakAlone) {
  const FiguresReport a = report_of(beam_samples(0)), b = report_of(beam_samples(3));
  // The fixture has every figure, so that each line below is a change.
  ASSERT_TRUE(a.figures.front_to_back_db && a.figures.front_to_rear_db && a.figures.beamwidth_azimuth &&
              a.figures.beamwidth_elevation);
  EXPECT_NEAR(*a.figures.front_to_back_db, 20, 1e-9);
  const std::vector<std::string> expected{
      "peak             +3.00 dB",  "peak in dBi      n/a (neither has one)",
      "front-to-back    0.00 dB",   "front-to-rear    0.00 dB",
      "-3 dB azimuth    0.00 deg",  "-3 dB elevation  0.00 deg",
      "peak azimuth     0.00 deg",  "peak elevation   0.00 deg",
  };
  EXPECT_EQ(difference_lines(figures_difference(a, b)), expected);
  // And back: the change has its sign.
  EXPECT_EQ(difference_lines(figures_difference(b, a)).front(), "peak             -3.00 dB");
}

// Both patterns have every figure but where a case changes them.
FiguresReport full_report() {
  FiguresReport report;
  PatternFigures& figures = report.figures;
  figures.peak_db = 0;
  figures.peak = Direction{10, 0};
  figures.front_to_back_db = 20;
  figures.front_to_rear_db = 15;
  figures.beamwidth_azimuth = Beamwidth{75, -37.5, 37.5};
  figures.beamwidth_elevation = Beamwidth{45, -12.5, 32.5};
  return report;
}

TEST(FiguresDifference, EachFigureItsChangeOrWhyThereIsNone) {
  using Change = std::function<void(FiguresReport&)>;
  struct Case {
    Change a, b;
    std::string expected;  // the line among the lines
  };
  const auto nothing = [](FiguresReport&) {};
  const auto peak_at = [](double azimuth) {
    return [azimuth](FiguresReport& r) { r.figures.peak->azimuth_deg = azimuth; };
  };
  const auto omni = [](FiguresReport& r) {
    r.figures.omnidirectional = true;
    r.figures.beamwidth_azimuth.reset();
  };
  const Case cases[] = {
      {nothing, [](FiguresReport& r) { r.figures.front_to_back_db = 15; }, "front-to-back    -5.00 dB"},
      {nothing, [](FiguresReport& r) { r.figures.front_to_rear_db = 17.25; }, "front-to-rear    +2.25 dB"},
      // A change within half a hundredth is none, whichever its sign.
      {nothing, [](FiguresReport& r) { r.figures.peak_db = -0.004; }, "peak             0.00 dB"},
      {[](FiguresReport& r) { r.labels.dbi_at_0_db = 10.5; },
       [](FiguresReport& r) {
         r.labels.dbi_at_0_db = 12;
         r.figures.peak_db = -1;
       },
       "peak in dBi      +0.50 dB"},
      {[](FiguresReport& r) { r.labels.dbi_at_0_db = 10.5; }, nothing, "peak in dBi      n/a (B has none)"},
      {nothing, [](FiguresReport& r) { r.figures.front_to_rear_db.reset(); }, "front-to-rear    n/a (B has none)"},
      {[](FiguresReport& r) { r.figures.beamwidth_elevation.reset(); }, nothing,
       "-3 dB elevation  n/a (A has none)"},
      {omni, nothing, "-3 dB azimuth    n/a (A is omnidirectional)"},
      {omni, omni, "-3 dB azimuth    n/a (both are omnidirectional)"},
      {nothing, [](FiguresReport& r) { r.figures.beamwidth_azimuth->width_deg = 60.5; }, "-3 dB azimuth    -14.50 deg"},
      // The peak's azimuth the short way round.
      {peak_at(350), peak_at(10), "peak azimuth     +20.00 deg"},
      {peak_at(10), peak_at(350), "peak azimuth     -20.00 deg"},
      {peak_at(0), peak_at(180), "peak azimuth     +180.00 deg"},
      {peak_at(180), peak_at(0), "peak azimuth     +180.00 deg"},
      {nothing, [](FiguresReport& r) { r.figures.peak->elevation_deg = -5; }, "peak elevation   -15.00 deg"},
      {[](FiguresReport& r) {
         r.figures.peak.reset();
         r.figures.peak_db.reset();
       },
       nothing, "peak elevation   n/a (A has none)"},
  };
  for (const Case& c : cases) {
    FiguresReport a = full_report(), b = full_report();
    c.a(a);
    c.b(b);
    const std::vector<std::string> lines = difference_lines(figures_difference(a, b));
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.expected), lines.end())
        << c.expected << "\nnot among:\n" << ::testing::PrintToString(lines);
  }
}

}  // namespace
}  // namespace kalmur
