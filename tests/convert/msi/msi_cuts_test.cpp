// Antenna files made from tables: an antenna file's own cuts come back
// through the rebuild, a NEC model's cuts stand where its beam points, and
// the widths are read off the cuts.
#include "convert/msi/msi_cuts.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/conversion_error.h"
#include "convert/nec/listing.h"
#include "convert/msi/msi_rebuild.h"
#include "tests/convert/msi/msi_fixture.h"
#include "tests/convert/nec/nec_listing.h"

namespace kalmur::testing {
namespace {

using convert::MsiFile;
using convert::PatternTable;
using convert::Rebuild;

TEST(MsiCuts, AnAntennaFileComesBackThroughEitherRebuild) {
  const MsiFile original = convert::parse_msi(msi_fixture());
  for (Rebuild rebuild : {Rebuild::Summing, Rebuild::CrossWeighted}) {
    const MsiFile again =
        convert::parse_msi(convert::msi_text(convert::msi_of(convert::table_of(original, rebuild), {"AGAIN", {}})));
    EXPECT_EQ(again.name, "AGAIN");
    EXPECT_NEAR(again.gain_dbi, original.gain_dbi, 0.005);
    EXPECT_EQ(again.frequency_mhz, original.frequency_mhz);
    for (int angle = 0; angle < 360; ++angle) {
      EXPECT_NEAR(again.horizontal[angle], original.horizontal[angle], 0.005) << "HORIZONTAL " << angle;
      EXPECT_NEAR(again.vertical[angle], original.vertical[angle], 0.005) << "VERTICAL " << angle;
    }
    EXPECT_NEAR(*again.front_to_back_db, 9, 0.005) << "the table's level straight behind";
  }
}

// The Yagi over ground peaks at 11.89 dBi, 25 degrees above the horizon
// toward PHI 0, and its listing holds THETA 0 to 90 in steps of 5 and PHI
// in steps of 10: the cuts are interpolated between them.
TEST(MsiCuts, ANecModelsCutsAtItsTakeOffAngle) {
  const convert::Listing listing = convert::parse_listing(nec_listing("examples/yagi_over_ground.nec"));
  const PatternTable& table = listing.tables.at(0);
  const MsiFile file = convert::msi_of(table, {"YAGI", 25.0});
  EXPECT_NEAR(file.gain_dbi, 11.89, 1e-9);
  EXPECT_EQ(file.frequency_mhz, table.frequency_mhz);
  EXPECT_EQ(file.horizontal[0], 0);
  EXPECT_EQ(file.vertical[335], 0) << "25 above the horizon in front";
  EXPECT_NEAR(file.vertical[270], 11.89 - table.samples[0].total_db, 1e-9) << "straight up, THETA 0";
  // Halfway between PHI 20 and 30 (bearings 335 and 325 of PHI 25 and 35).
  const auto level = [&table](double theta, double phi) {
    for (const auto& sample : table.samples) {
      if (sample.theta_deg == theta && sample.phi_deg == phi) return sample.total_db;
    }
    ADD_FAILURE() << "no THETA " << theta << " PHI " << phi;
    return 0.0;
  };
  EXPECT_NEAR(file.horizontal[335], 11.89 - (level(65, 20) + level(65, 30)) / 2, 1e-9);
  EXPECT_NEAR(file.horizontal[180], 11.89 - level(65, 180), 1e-9);
  EXPECT_EQ(file.vertical[10], convert::no_field_attenuation_db) << "below ground, no field";
  // The Yagi's figures, as kalmur --figures prints them for its pattern file.
  EXPECT_NEAR(*file.front_to_back_db, 19.27, 0.005);
  EXPECT_NEAR(*file.h_width_deg, 65.88, 0.005);
  EXPECT_NEAR(*file.v_width_deg, 31.38, 0.005);
}

TEST(MsiCuts, RefusedTables) {
  struct Case {
    PatternTable table;
    std::string message;
  };
  PatternTable one_phi, holed;
  for (int theta = 0; theta <= 180; theta += 10) one_phi.samples.push_back(convert::total_only(theta, 0, 0));
  for (int theta = 0; theta <= 20; theta += 10) {
    for (int phi = 0; phi < 360; phi += 10) {
      if (theta != 10 || phi != 40) holed.samples.push_back(convert::total_only(theta, phi, 0));
    }
  }
  holed.samples.push_back(convert::total_only(0, 0, 0));  // as many samples as cells, one direction twice
  for (const Case& c : {Case{one_phi, "a single PHI"}, Case{holed, "THETA 10 has no PHI 40"}}) {
    try {
      convert::msi_of(c.table, {});
      ADD_FAILURE() << "not refused: " << c.message;
    } catch (const convert::ConversionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace kalmur::testing
