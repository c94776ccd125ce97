// The level scales: where the reading puts a level against the peak, and
// the fractions and their inverse.
#include "geometry/level_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::TestRun;

// One sample item: the vertical angle at column 1, the azimuth at 15, the
// third level at 56.
std::string sample_line(int vertical_deg, int azimuth_deg, double level_db) {
  char line[96];
  std::snprintf(line, sizeof line, "%-10d    %5d%36s%8.2f\r\n", vertical_deg, azimuth_deg, "", level_db);
  return line;
}

struct ScaleCase {
  const char* name;
  LevelScale scale;
  float level_db, peak_db;  // the level comes first in the file, the peak after it
  int level_radius, peak_radius;
};

// The peak's radius is 5461 (32767 / 6) on every scale but voltage; 10 dB
// under a peak of 10 dB: power 0.1 x 5461 = 546.1; arrl 0.89^5 =
// 0.558406 x 5461 = 3049.45; db:-30 (2 / 3) x 5461 = 3640.67; db:20 takes
// 5 dB under the peak to 0.75 x 5461 = 4095.75. Voltage: 0 dB is 32767 x
// 0.16666667 = 5461.17, -6 dB 32767 x 0.0835312 = 2737.06, whatever the
// peak.
const ScaleCase scale_cases[] = {
    {"voltage", {ScaleKind::Voltage}, -6.0f, 0.0f, 2737, 5461},
    {"power", {ScaleKind::Power}, 0.0f, 10.0f, 546, 5461},
    {"arrl", {ScaleKind::Arrl}, 0.0f, 10.0f, 3049, 5461},
    {"db:-30", {ScaleKind::Decibel, -30.0f}, 0.0f, 10.0f, 3641, 5461},
    {"db:20", {ScaleKind::Decibel, 20.0f}, 5.0f, 10.0f, 4096, 5461},
    {"db:-30 below the floor", {ScaleKind::Decibel, -30.0f}, -25.0f, 10.0f, 0, 5461},
    {"power, no field at all", {ScaleKind::Power}, -999.99f, 0.0f, 0, 5461},
    // Too large for the voltage scale's screen, but the peak of this one.
    {"power, a peak of 40 dB", {ScaleKind::Power}, 37.0f, 40.0f, 2737, 5461},
};

TEST(LevelScale, EachScalePutsAKnownLevelOnItsRadius) {
  for (const ScaleCase& c : scale_cases) {
    TestRun run;
    run.state.settings = make_settings(View{}, c.scale);
    read_text(run.state, "ANGLE\r\n" + sample_line(0, 0, c.level_db) + sample_line(0, 10, c.peak_db));
    ASSERT_EQ(run.state.reading.point_count, 2) << c.name;
    EXPECT_EQ(run.state.points.radius[1], c.level_radius) << c.name;
    EXPECT_EQ(run.state.points.radius[2], c.peak_radius) << c.name;
    EXPECT_EQ(run.state.reading.largest_radius, c.peak_radius) << c.name;
  }
}

// The first pass that finds the peak stops where the reading would fail,
// and the reading then fails at the same sample as without it.
TEST(LevelScale, AFileThatFailsFailsAsOnTheVoltageScale) {
  const std::string bad_field = "ANGLE\r\n" + sample_line(0, 0, -3.0) + "9e99999999\r\n";
  for (const LevelScale scale : {LevelScale{ScaleKind::Voltage}, LevelScale{ScaleKind::Power}}) {
    TestRun run;
    run.state.settings = make_settings(View{}, scale);
    const auto error = testing::error_of([&] { read_text(run.state, bad_field); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, ErrorCode::Overflow);
    EXPECT_EQ(run.state.place().count, 2);
  }
}

TEST(LevelScale, BelowPeakUndoesTheFraction) {
  const LevelScale scales[] = {{ScaleKind::Voltage}, {ScaleKind::Power}, {ScaleKind::Arrl},
                               {ScaleKind::Decibel, -40.0f}};
  for (const LevelScale& scale : scales) {
    for (long double below_db : {0.0L, 0.5L, 3.0L, 17.25L, 39.0L}) {
      EXPECT_NEAR(below_peak_db(scale, radius_fraction(scale, below_db)), below_db, 1e-12L)
          << static_cast<int>(scale.kind) << " at " << static_cast<double>(below_db);
    }
  }
  EXPECT_EQ(below_peak_db({ScaleKind::Decibel, -40.0f}, 0.0L), 40.0L);
  EXPECT_TRUE(std::isinf(below_peak_db({ScaleKind::Power}, 0.0L)));
}

}  // namespace
}  // namespace kalmur
