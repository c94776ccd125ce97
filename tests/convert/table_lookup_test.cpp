// A table's level between its directions: linear in THETA and in PHI,
// across PHI 0 the short way round, nothing outside the table or next to
// a direction without field.
#include "convert/table_lookup.h"

#include <gtest/gtest.h>

#include <optional>

#include "convert/conversion_error.h"

namespace kalmur::testing {
namespace {

using convert::total_only;

// THETA 80 and 90, PHI 0 to 350 by 10: the level is PHI / 10 at THETA 90,
// one less at 80; THETA 80 PHI 200 holds no field.
convert::PatternTable ramp() {
  convert::PatternTable table;
  for (int theta : {80, 90}) {
    for (int phi = 0; phi < 360; phi += 10) {
      const bool field = theta != 80 || phi != 200;
      table.samples.push_back(total_only(theta, phi, field ? phi / 10.0 - (theta == 80) : convert::no_field_db));
    }
  }
  return table;
}

TEST(TableLookup, InterpolatedBetweenItsDirections) {
  const convert::TableLookup lookup(ramp());
  struct Case {
    double theta_deg, phi_deg;
    std::optional<double> level_db;
  };
  const Case cases[] = {
      {90, 20, 2},          {90, 25, 2.5},         {85, 25, 2},           {90, 355, 17.5},
      {90, -5, 17.5},       {90, 715, 17.5},       {80, 360, -1},         {95, 0, std::nullopt},
      {75, 0, std::nullopt}, {85, 195, std::nullopt}, {90, 195, 19.5},
  };
  for (const Case& c : cases) {
    const std::optional<double> level = lookup.level_at(c.theta_deg, c.phi_deg);
    ASSERT_EQ(level.has_value(), c.level_db.has_value()) << "THETA " << c.theta_deg << " PHI " << c.phi_deg;
    if (level) {
      EXPECT_NEAR(*level, *c.level_db, 1e-12) << "THETA " << c.theta_deg << " PHI " << c.phi_deg;
    }
  }
  EXPECT_EQ(lookup.peak_theta_deg(), 90);
  EXPECT_EQ(lookup.peak_phi_deg(), 350);
  EXPECT_EQ(lookup.peak_level_db(), 35);
}

TEST(TableLookup, DirectionsThatMakeNoGridAreRefused) {
  convert::PatternTable short_one = ramp(), doubled = ramp();
  short_one.samples.pop_back();
  doubled.samples.back() = total_only(90, 0, 0);  // as many samples as cells, THETA 90 PHI 0 twice
  struct Case {
    const convert::PatternTable& table;
    std::string message;
  };
  for (const Case& c : {Case{short_one, "each THETA needs the same PHIs"}, Case{doubled, "THETA 90 has no PHI 350"}}) {
    try {
      convert::TableLookup{c.table};
      ADD_FAILURE() << "no grid, not refused: " << c.message;
    } catch (const convert::ConversionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace kalmur::testing
