// Whole conversions of real nec2c listings, read back by the programs' own
// reader: the levels, the rows and azimuths, the thinning, the turn, and
// every table the converter refuses.
#include "convert/pattern/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "convert/conversion_error.h"
#include "convert/pattern/grid.h"
#include "figures/pattern_labels.h"

#include <nlohmann/json.hpp>
#include "tests/convert/nec/nec_listing.h"
#include "tests/support/test_run.h"

namespace kalmur::testing {
namespace {

using convert::ConversionError;
using convert::ConversionOptions;
using convert::LevelScale;

// The relative conversion subtracts this value from every level of the yagi's listing. The label
// lines print it to two places, so it must match the listing's largest TOTAL gain exactly for the
// string and equality checks below.
constexpr double largest_yagi_dbi = 11.89;  // at THETA 65, PHI 0

// The three gain columns of one listing line, in the listing's order.
struct NecGains {
  double first_db, second_db, total_db;
};

// The gains of the listing's line for one direction, read straight from the
// text, apart from the parser.
NecGains gains_in_listing(const std::string& listing, double theta_deg, double phi_deg) {
  // Long enough for a newline, 8 plus 10 formatted characters and the terminator.
  char start[32];
  // Matches the start of a data line: THETA right-aligned in 8 columns, then PHI in 10. THETA 60,
  // PHI 0 gives "\n   60.00      0.00".
  std::snprintf(start, sizeof start, "\n%8.2f%10.2f", theta_deg, phi_deg);
  const std::size_t at = listing.find(start);
  // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void.
  EXPECT_NE(at, std::string::npos) << start;
  // Zeroed, so a gain that sscanf cannot read stays 0 rather than undefined.
  NecGains gains{};
  // 19 is the newline plus the 8 THETA and 10 PHI characters the pattern matched, so scanning
  // starts right after PHI.
  std::sscanf(listing.c_str() + at + 19, "%lf %lf %lf", &gains.first_db, &gains.second_db, &gains.total_db);
  return gains;
}

// Table 1, no turn and a fixed source name unless the caller asks otherwise. The source name
// matters only where the converter quotes it.
ConversionOptions options_with(LevelScale scale, int turn_deg = 0, int table_number = 1) {
  ConversionOptions options;
  options.scale = scale;
  options.turn_deg = turn_deg;
  options.table_number = table_number;
  options.source_name = "listing.out";
  return options;
}

// The whole path a user's listing takes: nec2c's text, parser, converter, then the programs' own
// reader. That reader splits the result at the ANGLE header.
ReadBack converted(const std::string& deck, const ConversionOptions& options = options_with(LevelScale::RelativeToLargest)) {
  return read_back(convert::convert_listing(convert::parse_listing(nec_listing(deck)), options));
}

const std::string yagi = "examples/yagi_over_ground.nec";

TEST(NecConversion, LevelsRelativeToTheLargestTotalGain) {
  const std::string listing = nec_listing(yagi);
  const ReadBack relative = converted(yagi);
  const ReadBack dbi = converted(yagi, options_with(LevelScale::Dbi));
  // 19 rows of THETA 0 to 90 in steps of 5, each of 37 azimuths (PHI 0 to 360 in steps of 10), in
  // both scales.
  ASSERT_EQ(relative.samples.size(), 19u * 37u);
  ASSERT_EQ(dbi.samples.size(), 19u * 37u);
  struct Direction {
    int theta_deg, phi_deg;
  };
  for (const Direction d : {Direction{60, 0}, Direction{70, 90}, Direction{30, 180}, Direction{0, 0}, Direction{90, 40}}) {
    const NecGains nec = gains_in_listing(listing, d.theta_deg, d.phi_deg);
    // Row THETA/5, column PHI/10, 37 to a row. THETA 70, PHI 90 is sample 14 * 37 + 9 = 527.
    const Sample& sample = relative.samples[static_cast<std::size_t>(d.theta_deg / 5 * 37 + d.phi_deg / 10)];
    // -999.99 is NEC's level for no field. It is carried over unshifted rather than lowered by the
    // largest gain.
    auto expected = [](double nec_db) { return nec_db == -999.99 ? nec_db : nec_db - largest_yagi_dbi; };
    const std::string where = "THETA " + std::to_string(d.theta_deg) + " PHI " + std::to_string(d.phi_deg);
    EXPECT_NEAR(sample.first_level_db, expected(nec.first_db), 1e-3) << where;
    EXPECT_NEAR(sample.second_level_db, expected(nec.second_db), 1e-3) << where;
    EXPECT_NEAR(sample.third_level_db, expected(nec.total_db), 1e-3) << where;
    const Sample& kept = dbi.samples[static_cast<std::size_t>(d.theta_deg / 5 * 37 + d.phi_deg / 10)];
    // In dBi the converter keeps the listing's TOTAL as printed.
    EXPECT_NEAR(kept.third_level_db, nec.total_db, 1e-3) << where;
  }
  // Sample 13 * 37 = 481 is THETA 65, PHI 0, where the listing's largest gain lies.
  EXPECT_NEAR(relative.samples[13 * 37].third_level_db, 0.0, 1e-3) << "the largest gain becomes 0 dB";
}

TEST(NecConversion, RowsOfThirtySevenAzimuthsAfterTheDecksComments) {
  const ReadBack pattern = converted(yagi);
  for (std::size_t i = 0; i < pattern.samples.size(); ++i) {
    // Sample i lies in row i / 37 at vertical angle row * 5, and in column i % 37 at azimuth
    // column * 10. Column 36 is azimuth 360, closing the row.
    ASSERT_EQ(pattern.samples[i].vertical_angle_deg, static_cast<int>(i / 37) * 5) << "sample " << i;
    ASSERT_EQ(pattern.samples[i].azimuth_deg, static_cast<int>(i % 37) * 10) << "sample " << i;
  }
  // The deck's comments come first in the free text, ahead of the label lines.
  ASSERT_GE(pattern.free_text.size(), 4u);
  // The comma became a semicolon: the reader would end the item there.
  EXPECT_EQ(pattern.free_text[0], "THREE-ELEMENT YAGI FOR 14.2 MHZ; 10 M ABOVE REAL GROUND");
}

// The label lines end the free text, where the programs find them.
TEST(NecConversion, LabelLinesTellTheFrequencyTheReferenceAndTheGain) {
  // The second and third tables of this deck are both at 14.4 MHz: table 2 gives power gain and
  // table 3 directive gain.
  const std::string two_gains = "tests/convert/decks/yagi_directive_gain.nec";
  struct Case {
    std::string deck;
    ConversionOptions options;
    double frequency_mhz, dbi_at_0_db;
    GainKind gain;
    std::string levels_line;
  };
  // In dBi the reference is 0, since 0 dB already stands for 0 dBi. Relative scales carry the
  // table's largest gain as the reference.
  const Case cases[] = {
      {yagi, options_with(LevelScale::RelativeToLargest), 14.2, largest_yagi_dbi, GainKind::Power,
       "LEVELS IN DB RELATIVE TO THE LARGEST TOTAL POWER GAIN OF 11.89 DBI"},
      {yagi, options_with(LevelScale::Dbi), 14.2, 0, GainKind::Power,
       "LEVELS IN DBI   LARGEST TOTAL POWER GAIN 11.89 DBI"},
      {two_gains, options_with(LevelScale::RelativeToLargest, 0, 2), 14.4, 11.92, GainKind::Power,
       "LEVELS IN DB RELATIVE TO THE LARGEST TOTAL POWER GAIN OF 11.92 DBI"},
      {two_gains, options_with(LevelScale::RelativeToLargest, 0, 3), 14.4, 11.92, GainKind::Directive,
       "LEVELS IN DB RELATIVE TO THE LARGEST TOTAL DIRECTIVE GAIN OF 11.92 DBI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels_line + " table " + std::to_string(c.options.table_number));
    const ReadBack pattern = converted(c.deck, c.options);
    const PatternLabels labels = labels_in(pattern.free_text);
    EXPECT_EQ(labels.frequency_mhz, c.frequency_mhz);
    EXPECT_EQ(labels.dbi_at_0_db, c.dbi_at_0_db);
    EXPECT_EQ(labels.gain, c.gain);
    ASSERT_GE(pattern.free_text.size(), 4u);
    // The levels line is the fourth item from the end of the free text, before the label lines
    // that follow it.
    EXPECT_EQ(pattern.free_text[pattern.free_text.size() - 4], c.levels_line);
    // The title the programs pick must not be mistaken for one of the label lines.
    EXPECT_FALSE(is_label_line(title_in(pattern.free_text)));
  }
}

// The figures of a table come from every direction it holds, in dBi.
TEST(NecConversion, TableFiguresFromEveryDirection) {
  // The figures read the parsed table directly, without the conversion to 37 azimuths.
  const FiguresReport yagi_figures =
      convert::table_figures(convert::parse_listing(nec_listing(yagi)), 1, "yagi.out");
  EXPECT_EQ(yagi_figures.file, "yagi.out");
  EXPECT_EQ(yagi_figures.title, "THREE-ELEMENT YAGI FOR 14.2 MHZ, 10 M ABOVE REAL GROUND");
  EXPECT_EQ(yagi_figures.figures.peak_db, largest_yagi_dbi);
  EXPECT_EQ(peak_dbi(yagi_figures), largest_yagi_dbi);
  // The listing's THETA 65 counts from the zenith, while the figures give elevation, here 90 - 65
  // = 25.
  EXPECT_EQ(yagi_figures.figures.peak->elevation_deg, 90 - 65);
  EXPECT_EQ(yagi_figures.figures.peak->azimuth_deg, 0);
  EXPECT_EQ(yagi_figures.labels.frequency_mhz, 14.2);
  EXPECT_EQ(yagi_figures.labels.gain, GainKind::Power);
  const std::string finer = "tests/convert/decks/horizontal_dipole_phi5.nec";
  const FiguresReport dipole = convert::table_figures(convert::parse_listing(nec_listing(finer)), 1, "dipole.out");
  EXPECT_EQ(dipole.figures.azimuths.step_deg, 5);
  // The figures keep the listing's PHI step of 5, so 72 azimuths per row, where the picture is
  // thinned to 37.
  EXPECT_EQ(dipole.figures.samples, 19 * 72);  // PHI 0 to 355
  // The deck holds one table, so asking for table 2 throws.
  EXPECT_THROW(convert::table_figures(convert::parse_listing(nec_listing(finer)), 2, "dipole.out"), ConversionError);
}

// --list: every table with its figures, as text or one JSON array.
TEST(NecConversion, TableListHoldsEveryTablesFigures) {
  const convert::Listing listing = convert::parse_listing(nec_listing("tests/convert/decks/yagi_directive_gain.nec"));
  const std::string text = convert::table_list(listing, "two.out", FiguresFormat::Text);
  // 370 directions is 10 rows of THETA (0 to 90, step 10) times 37 azimuths.
  EXPECT_NE(text.find("3  14.4 MHz  370 directions"), std::string::npos) << text;
  EXPECT_NE(text.find("   peak             11.92 dB = 11.92 dBi directive gain at azimuth 0 deg"), std::string::npos)
      << text;
  // The text list names no title line.
  EXPECT_EQ(text.find("title"), std::string::npos) << text;
  // The JSON form is a single array with one object per table, in table order.
  const nlohmann::json json = nlohmann::json::parse(convert::table_list(listing, "two.out", FiguresFormat::Json));
  ASSERT_TRUE(json.is_array());
  ASSERT_EQ(json.size(), listing.tables.size());
  EXPECT_EQ(json[0]["frequency_mhz"], 14);
  EXPECT_EQ(json[2]["frequency_mhz"], 14.4);
  EXPECT_EQ(json[2]["peak_dbi"], 11.92);
  EXPECT_EQ(json[2]["file"], "two.out");
  EXPECT_EQ(json[2]["samples"], 370);
}

// This deck's listing steps PHI by 5.
TEST(NecConversion, FinerAzimuthsThinnedAndTheRowClosedAtThreeSixty) {
  const std::string deck = "tests/convert/decks/horizontal_dipole_phi5.nec";
  const std::string listing = nec_listing(deck);
  const ReadBack pattern = converted(deck, options_with(LevelScale::Dbi));
  // Thinned to PHI step 10, every row holds the picture's 37 azimuths.
  ASSERT_EQ(pattern.samples.size(), 19u * 37u);
  for (std::size_t row = 0; row < 19; ++row) {
    const Sample& first = pattern.samples[row * 37];
    const Sample& last = pattern.samples[row * 37 + 36];
    EXPECT_EQ(last.azimuth_deg, 360);
    // The listing stops at PHI 355, so azimuth 360 repeats azimuth 0 of the same row.
    EXPECT_EQ(last.third_level_db, first.third_level_db) << "row " << row;
    EXPECT_EQ(last.first_level_db, first.first_level_db) << "row " << row;
  }
  // At THETA 90 the gain changes with every step of PHI: PHI 10 is taken,
  // not its neighbour 5 or 15.
  const NecGains at_10 = gains_in_listing(listing, 90, 10);
  // Guards the check below: if PHI 5 and 10 had equal gains, taking the wrong one would go unseen.
  ASSERT_NE(at_10.total_db, gains_in_listing(listing, 90, 5).total_db);
  // Column 1 after thinning is PHI 10.
  EXPECT_NEAR(pattern.samples[9 * 37 + 1].third_level_db, at_10.total_db, 1e-3);
}

TEST(NecConversion, TurnAddsToEveryAzimuth) {
  const ReadBack plain = converted(yagi);
  for (int turn_deg : {90, -270, 450, 360}) {
    const ReadBack turned = converted(yagi, options_with(LevelScale::RelativeToLargest, turn_deg));
    ASSERT_EQ(turned.samples.size(), plain.samples.size());
    // The turn in whole 10-degree columns, brought into 0..35. 90 gives 9, -270 gives (-27 + 36) %
    // 36 = 9, 450 gives 45 % 36 = 9, and 360 gives 0, the unturned pattern.
    const std::size_t shift = static_cast<std::size_t>(((turn_deg / 10) % 36 + 36) % 36);
    for (std::size_t row = 0; row < 19; ++row) {
      for (std::size_t k = 0; k < 36; ++k) {
        const Sample& before = plain.samples[row * 37 + k];
        // Columns 0 to 35 rotate among themselves. Column 36 is not part of the cycle and is
        // checked below.
        const Sample& after = turned.samples[row * 37 + (k + shift) % 36];
        ASSERT_EQ(after.third_level_db, before.third_level_db) << "turn " << turn_deg << " row " << row << " k " << k;
        ASSERT_EQ(after.second_level_db, before.second_level_db) << "turn " << turn_deg;
      }
      // After any turn, azimuth 360 still repeats azimuth 0 of its row.
      EXPECT_EQ(turned.samples[row * 37 + 36].third_level_db, turned.samples[row * 37].third_level_db);
    }
  }
}

TEST(NecConversion, RefusalsNameTheTableAndTheHint) {
  struct Case {
    std::string deck;
    int table_number;
    std::string message;
  };
  // Two cases on one deck check two parts of the same message: what is wrong and the hint.
  const Case cases[] = {
      {"tests/convert/decks/dipole_phi3.nec", 1, "the row THETA 0 of the pattern table has no PHI 10"},
      {"tests/convert/decks/dipole_phi3.nec", 1, "a PHI step that divides 10"},
      {"tests/convert/decks/dipole_fine_theta.nec", 1, "406 rows of THETA"},
      {"tests/convert/decks/dipole_fine_theta.nec", 1, "coarser THETA step"},
      {"tests/convert/decks/dipole_no_pattern.nec", 1, "no radiation pattern table"},
      {"tests/convert/decks/yagi_two_frequencies.nec", 4, "no pattern table 4: the listing holds 3"},
  };
  for (const Case& c : cases) {
    const convert::Listing listing = convert::parse_listing(nec_listing(c.deck));
    try {
      convert::convert_listing(listing, options_with(LevelScale::RelativeToLargest, 0, c.table_number));
      ADD_FAILURE() << c.deck << ": converted";
    } catch (const ConversionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.deck << ": " << error.what();
    }
  }
}

// A listing of one pattern table: `row_count` rows of THETA a quarter
// degree apart, each with the 37 PHI of the picture, every level 0 dB.
convert::Listing listing_of_rows(int row_count, std::vector<std::string> comments = {}) {
  // The converter is fed a Listing built in memory, without nec2c, so row counts can be chosen
  // freely.
  convert::Listing listing;
  listing.comments = std::move(comments);
  convert::PatternTable table;
  table.frequency_mhz = 14.2;
  table.gain_names = {"VERTC", "HORIZ", "TOTAL"};
  for (int row = 0; row < row_count; ++row) {
    // Each sample is THETA, PHI and three levels, all 0, with PHI 0 to 360 giving 37 per row.
    for (int phi = 0; phi <= 360; phi += 10) table.samples.push_back({row * 0.25, static_cast<double>(phi), 0, 0, 0});
  }
  listing.tables.push_back(std::move(table));
  return listing;
}

// The picture holds 14999 samples: 405 whole rows are written and read by
// the program to the last sample, one row more is refused.
TEST(NecConversion, TakesAsManyRowsAsThePictureHolds) {
  struct Case {
    int row_count;
    bool converted;
  };
  // 405 rows * 37 = 14985 samples fit in 14999, while 406 * 37 = 15022 do not.
  for (const Case& c : {Case{404, true}, Case{405, true}, Case{406, false}}) {
    SCOPED_TRACE(std::to_string(c.row_count) + " rows");
    std::string text;
    try {
      text = convert::convert_listing(listing_of_rows(c.row_count), options_with(LevelScale::Dbi));
    } catch (const ConversionError& error) {
      EXPECT_FALSE(c.converted) << error.what();
      EXPECT_NE(std::string(error.what()).find(std::to_string(c.row_count) + " rows of THETA"), std::string::npos)
          << error.what();
      continue;
    }
    ASSERT_TRUE(c.converted) << "a table the picture cannot hold was written";
    TestRun run;
    // The programs' reader, not read_back, counts the points.
    read_text(run.state, text);
    // Every sample written reaches the reader, none dropped at the end.
    EXPECT_EQ(run.state.reading.point_count, c.row_count * convert::samples_per_row);
  }
}

// Comment lines that start with the header's word are marked, however the
// word goes on, so that the program finds the real header and every sample
// after it.
TEST(NecConversion, ACommentStartingWithTheHeaderWordIsNoHeader) {
  // The header word followed by letters, by nothing, after leading spaces, by a comma and by a
  // tab.
  const std::vector<std::string> comments = {"ANGLES IN DEGREES", "ANGLE", "   ANGLE OF TILT 30", "ANGLE,ELEVATION",
                                             "ANGLE\tTWO"};
  const std::string text =
      convert::convert_listing(listing_of_rows(2, comments), options_with(LevelScale::RelativeToLargest));
  TestRun run;
  read_text(run.state, text);
  // The reader still reaches the real header, so the samples after it are counted.
  EXPECT_TRUE(run.state.reading.header_found);
  EXPECT_EQ(run.state.reading.point_count, 2 * convert::samples_per_row);
  const ReadBack back = read_back(text);
  ASSERT_GE(back.free_text.size(), comments.size());
  // The comments come first and in order, each read back with the CM mark before its ANGLE.
  for (std::size_t k = 0; k < comments.size(); ++k) {
    EXPECT_TRUE(back.free_text[k].starts_with("CM ANGLE")) << back.free_text[k];
  }
  EXPECT_EQ(back.samples.size(), 2u * convert::samples_per_row);
}

// A sweep's files: on one 0 dB, each level the table's own in dBi less
// the largest gain of the whole listing, each file telling both gains.
TEST(NecConversion, SweepTablesShareTheLargestGainOfTheListing) {
  const std::string sweep_deck = "tests/convert/decks/yagi_sweep.nec";
  const convert::Listing listing = convert::parse_listing(nec_listing(sweep_deck));
  ASSERT_EQ(listing.tables.size(), 5u);
  // Starts below any gain a table holds, so the first table's peak replaces it.
  double largest_dbi = -1000;
  for (const auto& table : listing.tables) largest_dbi = std::max(largest_dbi, convert::largest_total_db(table));
  std::vector<std::string> names;
  convert::convert_sweep(listing, options_with(LevelScale::RelativeToLargest), "yagi",
                         [&](const convert::SweepFile& file) {
    // The callback runs once per table in table order, so the count of names so far gives the
    // 1-based table number.
    const int number = static_cast<int>(names.size()) + 1;
    names.push_back(file.name);
    const ReadBack swept = read_back(file.text);
    // The same table converted alone in dBi is the yardstick: a sweep level must equal it less the
    // listing's largest gain.
    const ReadBack in_dbi = converted(sweep_deck, options_with(LevelScale::Dbi, 0, number));
    ASSERT_EQ(swept.samples.size(), in_dbi.samples.size()) << file.name;
    for (std::size_t i = 0; i < swept.samples.size(); ++i) {
      const float dbi = in_dbi.samples[i].third_level_db;
      if (dbi <= -999) continue;  // no field: NEC's own level, never shifted
      // 0.0051 allows just over half a hundredth of a dB between the two levels.
      EXPECT_NEAR(swept.samples[i].third_level_db, dbi - largest_dbi, 0.0051) << file.name << " sample " << i;
    }
    const double own_dbi = convert::largest_total_db(listing.tables[static_cast<std::size_t>(number - 1)]);
    char told[128];
    // Both gains are printed to two places, as the converter writes them. The line must match a
    // free-text item exactly.
    std::snprintf(told, sizeof told, "LARGEST TOTAL POWER GAIN OF THIS TABLE %.2f DBI (%.2f DB)", own_dbi,
                  own_dbi - largest_dbi);
    EXPECT_NE(std::find(swept.free_text.begin(), swept.free_text.end(), told), swept.free_text.end()) << told;
    char reference[128];
    std::snprintf(reference, sizeof reference,
                  "LEVELS IN DB RELATIVE TO THE LARGEST TOTAL POWER GAIN OF THE WHOLE LISTING %.2f DBI", largest_dbi);
    EXPECT_NE(std::find(swept.free_text.begin(), swept.free_text.end(), reference), swept.free_text.end());
    // The label a program reads: 0 dB is the sweep's reference, not the table's own.
    const std::optional<double> zero_db_at = labels_in(swept.free_text).dbi_at_0_db;
    ASSERT_TRUE(zero_db_at.has_value()) << file.name;
    EXPECT_NEAR(*zero_db_at, largest_dbi, 0.0051) << file.name;
  });
  // Names are the base name given, the table number and the frequency in MHz to three decimals.
  EXPECT_EQ(names, (std::vector<std::string>{"yagi_1_27.500MHz.pat", "yagi_2_28.000MHz.pat", "yagi_3_28.500MHz.pat",
                                             "yagi_4_29.000MHz.pat", "yagi_5_29.500MHz.pat"}));
}

TEST(NecConversion, SweepFileNamesSortInTableOrder) {
  struct Case {
    int number, count;
    double frequency_mhz;
    std::string name;
  };
  // The number is zero-padded to the width of the count: 3 of 12 becomes "03", and 7 of 100
  // becomes "007".
  const Case cases[] = {
      {3, 5, 28.5, "yagi_3_28.500MHz.pat"},
      {3, 12, 28.5, "yagi_03_28.500MHz.pat"},
      {10, 10, 144.25, "yagi_10_144.250MHz.pat"},
      {7, 100, 0, "yagi_007_0.000MHz.pat"},  // no FR card: no frequency told
      {1, 1, 7.04, "yagi_1_7.040MHz.pat"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert::sweep_file_name("yagi", c.number, c.count, c.frequency_mhz), c.name);
  }
}

// A table whose 0 dB stands for 10 dBi and that gives only the total, as
// an antenna file's or a CSV file's does.
TEST(TableConversion, LevelsOfASourceRelativeToItsOwnPeak) {
  // Its 0 dB stands for 10 dBi, and its first label becomes the first free-text item.
  convert::PatternTable table;
  table.dbi_at_0_db = 10;
  table.labels = {"SECTOR"};
  for (int theta : {80, 90}) {
    // Rows THETA 80 at -4 and THETA 90 at -1, each of 36 azimuths (PHI 0 to 350) with the total
    // only.
    for (int phi = 0; phi < 360; phi += 10) table.samples.push_back(convert::total_only(theta, phi, theta == 90 ? -1 : -4));
  }
  // Sample 40 is the 36 of row THETA 80 plus 4, so THETA 90, PHI 40: the table's peak, at 0.
  table.samples[40].total_db = 0;  // THETA 90, PHI 40
  for (LevelScale scale : {LevelScale::RelativeToLargest, LevelScale::Dbi}) {
    ConversionOptions options = options_with(scale);
    const std::string text = convert::pattern_file_of(table, options);
    const ReadBack pattern = read_back(text);
    // The converter adds azimuth 360 to each row, giving 2 * 37 samples.
    ASSERT_EQ(pattern.samples.size(), 2u * 37u);
    // In dBi every level gains the table's 10. Relative levels stay as given, since the peak is
    // already at 0.
    const double shift = scale == LevelScale::Dbi ? 10 : 0;
    EXPECT_NEAR(pattern.samples[0].third_level_db, -4 + shift, 1e-4);
    // Sample 37 + 4 is THETA 90, PHI 40, and 37 + 5 is its neighbour PHI 50.
    EXPECT_NEAR(pattern.samples[37 + 4].third_level_db, 0 + shift, 1e-4);
    EXPECT_NEAR(pattern.samples[37 + 5].third_level_db, -1 + shift, 1e-4);
    EXPECT_NEAR(pattern.samples[37 + 5].first_level_db, convert::no_field_db, 1e-4) << "no component, no field";
    EXPECT_EQ(pattern.free_text.front(), "SECTOR");
    // The largest gain is told in dBi in both scales: 0 dB plus the table's 10.
    EXPECT_NE(text.find("10.00 DBI"), std::string::npos) << "the largest gain in dBi";
  }
}

}  // namespace
}  // namespace kalmur::testing
