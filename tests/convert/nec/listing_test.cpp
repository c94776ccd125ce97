// The listing parser on what nec2c really writes, and on copies of it cut
// short or spoiled in one place.
#include "convert/nec/listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "convert/conversion_error.h"
#include "tests/convert/nec/nec_listing.h"

namespace kalmur::testing {
namespace {

using convert::ConversionError;
using convert::Listing;
using convert::parse_listing;
using convert::PatternSample;

TEST(NecListing, DipoleTableInTheEnginesOrder) {
  const Listing listing = parse_listing(nec_listing("tests/convert/decks/dipole_free_space.nec"));
  // CM texts come back in order, one entry per comment line.
  EXPECT_EQ(listing.comments, (std::vector<std::string>{"HALF-WAVE DIPOLE IN FREE SPACE, VERTICAL", "14.2 MHZ, CENTRE FED"}));
  ASSERT_EQ(listing.tables.size(), 1u);
  const convert::PatternTable& table = listing.tables[0];
  EXPECT_DOUBLE_EQ(table.frequency_mhz, 14.2);
  // The names come from the table's own column heading.
  EXPECT_EQ(table.gain_names, (std::array<std::string, 3>{"VERTC", "HORIZ", "TOTAL"}));
  // 19 THETA values from 0 to 180 in steps of 10, times 37 PHI values from 0 to 360.
  ASSERT_EQ(table.samples.size(), 19u * 37u);
  // THETA runs fastest: 0, 10, ... 180 at PHI 0, then the same at PHI 10.
  EXPECT_EQ(table.samples[1].theta_deg, 10);
  EXPECT_EQ(table.samples[1].phi_deg, 0);
  EXPECT_EQ(table.samples[19].theta_deg, 0);
  EXPECT_EQ(table.samples[19].phi_deg, 10);
  // "   90.00      0.00      2.12  -999.99     2.12 ..." in the listing.
  const PatternSample& broadside = table.samples[9];
  EXPECT_EQ(broadside.theta_deg, 90);
  EXPECT_DOUBLE_EQ(broadside.first_db, 2.12);
  // The engine's no-field level is stored as read.
  EXPECT_DOUBLE_EQ(broadside.second_db, -999.99);
  EXPECT_DOUBLE_EQ(broadside.total_db, 2.12);
}

// The listing holds three tables, the last two at the same frequency, each 10 THETA by 37 PHI; the
// first has MAJOR columns and power gain, and the third has VERTC.
TEST(NecListing, EveryTableWithItsFrequencyAndColumns) {
  const Listing listing = parse_listing(nec_listing("tests/convert/decks/yagi_two_frequencies.nec"));
  ASSERT_EQ(listing.tables.size(), 3u);
  const double frequencies_mhz[] = {14.0, 14.4, 14.4};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(listing.tables[i].frequency_mhz, frequencies_mhz[i]) << "table " << i + 1;
    EXPECT_EQ(listing.tables[i].samples.size(), 10u * 37u) << "table " << i + 1;
  }
  EXPECT_EQ(listing.tables[0].gain_names[0], "MAJOR");
  EXPECT_EQ(listing.tables[0].gain, GainKind::Power);
  EXPECT_EQ(parse_listing(nec_listing("tests/convert/decks/dipole_directive_gain.nec")).tables.at(0).gain,
            GainKind::Directive)
      << "the RP card asked for directive gains";
  EXPECT_EQ(listing.tables[2].gain_names[0], "VERTC");
  // A deck with no pattern request parses to no tables rather than an error.
  EXPECT_TRUE(parse_listing(nec_listing("tests/convert/decks/dipole_no_pattern.nec")).tables.empty());
}

// The number of the line where `needle` first stands, counted from 1.
int line_of(const std::string& text, const std::string& needle) {
  // The newlines before the needle's first place, plus one, give its line; the needle must be
  // present.
  const std::size_t at = text.find(needle);
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

TEST(NecListing, RefusesWhatIsNoWholeListing) {
  const std::string good = nec_listing("tests/convert/decks/dipole_free_space.nec");
  const std::string broadside = "   90.00      0.00      2.12  -999.99     2.12";
  const std::size_t broadside_at = good.find(broadside);
  ASSERT_NE(broadside_at, std::string::npos);
  // One copy is cut after the broadside row's line break, and the next 30 characters into that
  // row, inside its second gain.
  const std::string cut_after_line = good.substr(0, good.find('\n', broadside_at) + 1);
  const std::string cut_in_line = good.substr(0, broadside_at + 30);
  std::string spoiled = good;
  // Characters 24 to 27 are the first gain's 2.12.
  spoiled.replace(broadside_at + 24, 4, "2.1x");
  std::string far_azimuth = good;
  // The first 18 characters are THETA and PHI, so PHI becomes 99999.00.
  far_azimuth.replace(broadside_at, 18, "   90.00  99999.00");
  std::string theta_nan = good;
  theta_nan.replace(broadside_at, 8, "     nan");
  std::string total_inf = good;
  // The row's last five characters, in the total column, become "  inf".
  total_inf.replace(broadside_at + 41, 5, "  inf");
  std::string long_line = good;
  // Pads the row with longest_listing_line spaces before its line break, so the line exceeds the
  // limit.
  long_line.insert(long_line.find('\n', broadside_at), std::string(convert::longest_listing_line, ' '));
  std::string no_heading = good;
  // A text of the same length removes the heading's THETA word and keeps its other columns in
  // place.
  no_heading.replace(no_heading.find("  THETA      PHI"), 16, "  ANGLES    PHI ");

  struct Case {
    std::string name, text, message;
    int line;
  };
  const Case cases[] = {
      {"plain text", "FREQUENCY : 14.2 MHz\nRADIATION PATTERNS\n", "not a NEC-2 output listing", 1},
      {"empty", "", "not a NEC-2 output listing", 1},
      {"cut after a line of the table", cut_after_line, "ends inside pattern table 1", line_of(good, broadside)},
      {"cut inside a line of the table", cut_in_line, "ends inside pattern table 1", line_of(good, broadside)},
      {"a gain spoiled", spoiled, "a number that does not parse: \"2.1x\"", line_of(good, broadside)},
      {"an azimuth beyond 32767 degrees", far_azimuth, "an angle out of range: \"99999.00\"", line_of(good, broadside)},
      {"no column heading", no_heading, "without its THETA PHI column heading", line_of(good, "  THETA      PHI")},
      {"THETA nan", theta_nan, "THETA \"nan\" is not a finite number", line_of(good, broadside)},
      {"a total gain inf", total_inf, "the total gain \"inf\" is not a finite number", line_of(good, broadside)},
      {"a line too long", long_line, "a line of more than 4096 characters", line_of(good, broadside)},
      {"no line break at all", std::string(100000, '\0'), "a line of more than 4096 characters", 1},
  };
  for (const Case& c : cases) {
    try {
      parse_listing(c.text);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const ConversionError& error) {
      // The case name leads each failure message, because the spoiled texts alone would not show
      // which copy failed.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.name << ": " << error.what();
      EXPECT_EQ(error.line_number(), c.line) << c.name;
    }
  }
}

}  // namespace
}  // namespace kalmur::testing
