// The 3-D pattern rebuilt from the two cuts: a known direction in each
// quadrant, so that a mirrored or turned reading fails, and both cuts
// given back along their planes by both methods.
#include "convert/msi/msi_rebuild.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/msi/msi_file.h"
#include "tests/convert/msi/msi_fixture.h"

namespace kalmur::testing {
namespace {

using convert::MsiFile;
using convert::PatternSample;
using convert::PatternTable;
using convert::Rebuild;

// Picks a sample by position, assuming 360 PHI per THETA in whole degrees with PHI running
// fastest; the two checks catch any other order.
double level_at(const PatternTable& table, int theta_deg, int phi_deg) {
  const PatternSample& sample = table.samples[static_cast<std::size_t>(theta_deg * 360 + phi_deg)];
  EXPECT_EQ(sample.theta_deg, theta_deg);
  EXPECT_EQ(sample.phi_deg, phi_deg);
  return sample.total_db;
}

// Horizontal angle h, clockwise as seen from above, lies at PHI 360 - h on the horizon. Vertical
// angle v below the horizon in front lies at THETA 90 + v, PHI 0, and v = 270 points straight up.
TEST(MsiRebuild, EachQuadrantHoldsItsCutsDirection) {
  const MsiFile file = convert::parse_msi(msi_fixture());
  struct Case {
    const char* where;
    int theta_deg, phi_deg;
    double attenuation_db;
  };
  const Case cases[] = {
      {"horizon, 90 degrees clockwise seen from above (PHI 270)", 90, 270, fixture_horizontal(90)},
      {"horizon, 90 degrees counterclockwise (PHI 90)", 90, 90, fixture_horizontal(270)},
      {"horizon, 30 degrees clockwise (PHI 330)", 90, 330, fixture_horizontal(30)},
      {"horizon, behind and 30 degrees counterclockwise of it (PHI 150)", 90, 150, fixture_horizontal(210)},
      {"in front, 30 below the horizon", 120, 0, fixture_vertical(30)},
      {"in front, 60 above the horizon", 30, 0, fixture_vertical(300)},
      {"behind, 60 below the horizon", 150, 180, fixture_vertical(120)},
      {"behind, 60 above the horizon", 30, 180, fixture_vertical(240)},
      {"straight down", 180, 0, fixture_vertical(90)},
      {"straight up", 0, 180, fixture_vertical(270)},
  };
  for (Rebuild rebuild : {Rebuild::Summing, Rebuild::CrossWeighted}) {
    const PatternTable table = convert::table_of(file, rebuild);
    for (const Case& c : cases) {
      // Levels are negated attenuations, and 1e-12 allows only for rounding.
      EXPECT_NEAR(level_at(table, c.theta_deg, c.phi_deg), -c.attenuation_db, 1e-12)
          << c.where << ", " << convert::rebuild_name(rebuild);
    }
  }
}

TEST(MsiRebuild, BothMethodsGiveEachCutBackAlongItsPlane) {
  const MsiFile file = convert::parse_msi(msi_fixture());
  for (Rebuild rebuild : {Rebuild::Summing, Rebuild::CrossWeighted}) {
    for (int angle = 0; angle < 360; ++angle) {
      // Angle 0 maps to PHI 0 through the modulo, and angle 90 maps to PHI 270.
      EXPECT_EQ(convert::rebuilt_attenuation(file, rebuild, 90, (360 - angle) % 360), file.horizontal[angle])
          << "HORIZONTAL " << angle << ", " << convert::rebuild_name(rebuild);
      // Angles 0 to 90 map to PHI 0 at THETA 90 + a (30 gives 120). Angles 91 to 269 map to PHI
      // 180 at THETA 270 - a (120 gives 150). From 270 on they map to PHI 0 again at THETA a - 270
      // (300 gives 30).
      const int theta = angle <= 90 ? 90 + angle : angle < 270 ? 270 - angle : angle - 270;
      const int phi = angle <= 90 || angle >= 270 ? 0 : 180;
      // Exact equality: on its own plane each method hands the cut's value back untouched.
      EXPECT_EQ(convert::rebuilt_attenuation(file, rebuild, theta, phi), file.vertical[angle])
          << "VERTICAL " << angle << ", " << convert::rebuild_name(rebuild);
    }
  }
}

// Off the cuts the methods part: summing adds the two attenuations, the
// cross-weighted method lies between them and their sum.
TEST(MsiRebuild, OffTheCutsEachMethodAsItsRuleSays) {
  const MsiFile file = convert::parse_msi(msi_fixture());
  // THETA 120 PHI 330: h = 30, v = 30, in front where both cuts are 0.
  const double h = fixture_horizontal(30), v = fixture_vertical(30);
  EXPECT_NEAR(convert::rebuilt_attenuation(file, Rebuild::Summing, 120, 330), h + v, 1e-12);
  const double weighted = convert::rebuilt_attenuation(file, Rebuild::CrossWeighted, 120, 330);
  // The result is checked only to lie strictly between the smaller attenuation and the sum; no
  // exact value is fixed.
  EXPECT_GT(weighted, std::min(h, v));
  EXPECT_LT(weighted, h + v);
}

TEST(MsiRebuild, TheTableTellsTheGainTheFrequencyAndTheMethod) {
  const PatternTable table = convert::table_of(convert::parse_msi(msi_fixture()), Rebuild::CrossWeighted);
  // This is the fixture's 15.35 dBd.
  EXPECT_DOUBLE_EQ(table.dbi_at_0_db, 17.5);
  EXPECT_DOUBLE_EQ(table.frequency_mhz, 1800);
  // 181 THETA values from 0 to 180 times 360 PHI, one sample per whole degree.
  EXPECT_EQ(table.samples.size(), 181u * 360u);
  ASSERT_FALSE(table.labels.empty());
  EXPECT_EQ(table.labels.front(), "TEST SECTOR");
  // The first label is the file's NAME, and the last names the rebuild method.
  EXPECT_NE(table.labels.back().find("CROSS-WEIGHTED METHOD"), std::string::npos);
}

}  // namespace
}  // namespace kalmur::testing
