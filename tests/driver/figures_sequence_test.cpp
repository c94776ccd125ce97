// The figures of a pattern file: read as the drawing reads it, stopped only
// where the reading fails, and against a real Yagi's nec2c listing.
#include "driver/figures_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "convert/pattern/conversion.h"
#include "tests/convert/nec/nec_listing.h"
#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::error_of;
using testing::TestRun;

// A sample line at the columns pattern files use.
std::string item(std::string_view vertical, std::string_view azimuth, std::string_view level3,
                 std::string_view level1 = "-3.01") {
  char line[96];
  std::snprintf(line, sizeof line, "%-10.10s    %5.5s        %11.11s   %8s      %8.8s", std::string(vertical).c_str(),
                std::string(azimuth).c_str(), std::string(level1).c_str(), "-12.50", std::string(level3).c_str());
  return line;
}

std::string lines(std::initializer_list<std::string> items) {
  std::string text;
  for (const std::string& line : items) text += line + "\r\n";
  return text;
}

const std::string header = "ANGLE         AZIM       LEVEL1   LEVEL2      LEVEL3";

std::string many_samples(int count) {
  std::string text = lines({header});
  for (int n = 0; n < count; ++n) text += lines({item("90", std::to_string(n % 360), "-1.5")});
  return text;
}

FiguresReport figures_of_text(std::string text, const std::optional<std::string>& title = std::nullopt) {
  TextFile file = TextFile::from_bytes(std::move(text));
  Unwatched progress;
  return read_figures(file, progress, "test.pat", title).report;
}

// What stops the drawing's reading stops the figures; what only the
// drawing refuses does not.
// The samples kept as they are read take the reader's whole degrees as
// hundredths without rounding: the hundredths a sample of those degrees
// rounds to, for every angle a reader can give.
TEST(FiguresSequence, KeptSamplesHoldTheAnglesOfTheirDegrees) {
  FigureSamples kept;
  for (int degrees = INT16_MIN; degrees <= INT16_MAX; ++degrees) {
    const auto angle = static_cast<std::int16_t>(degrees);
    kept.add(SampleItem{angle, static_cast<std::int16_t>(-angle - 1), -3.25f, true});
    const FigureSample expected(degrees, -degrees - 1, -3.25);
    ASSERT_EQ(kept.samples().back().vertical_hundredths, expected.vertical_hundredths) << degrees;
    ASSERT_EQ(kept.samples().back().azimuth_hundredths, expected.azimuth_hundredths) << degrees;
    ASSERT_EQ(kept.samples().back().level_db, expected.level_db) << degrees;
  }
}

TEST(FiguresSequence, StopsOnlyWhereTheReadingFails) {
  struct Case {
    std::string name, text;
    std::optional<ErrorCode> drawing, figures;
  };
  const Case cases[] = {
      {"empty file", "", ErrorCode::InputPastEndOfFile, ErrorCode::InputPastEndOfFile},
      {"header as the last item", lines({"TITLE", header}), ErrorCode::InputPastEndOfFile,
       ErrorCode::InputPastEndOfFile},
      {"vertical angle out of range", lines({header, item("32767.5", "0", "0")}), ErrorCode::Overflow,
       ErrorCode::Overflow},
      {"first level beyond single precision", lines({header, item("0", "0", "0", "1E39")}), ErrorCode::Overflow,
       ErrorCode::Overflow},
      {"third level beyond single precision", lines({header, item("0", "0", "1E39")}), ErrorCode::Overflow,
       ErrorCode::Overflow},
      {"a level too high for the screen", lines({header, item("0", "0", "15.5633")}), ErrorCode::Overflow,
       std::nullopt},
      {"more samples than the table holds", many_samples(15001), ErrorCode::SubscriptOutOfRange, std::nullopt},
      {"no header", lines({"TITLE ONLY"}), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    TestRun run;
    EXPECT_EQ(error_of([&] { read_text(run.state, c.text); }), c.drawing) << c.name;
    EXPECT_EQ(error_of([&] { figures_of_text(c.text); }), c.figures) << c.name;
  }
  EXPECT_EQ(figures_of_text(many_samples(15001)).figures.samples, 15001);
  EXPECT_EQ(figures_of_text(lines({header, item("0", "0", "15.5633")})).figures.peak_db, 15.5633);
}

// Angles rounded to whole degrees, halves to even, and the levels as
// single precision holds them: the figures see what the picture sees.
TEST(FiguresSequence, SamplesAsThePictureReadsThem) {
  const FiguresReport report = figures_of_text(lines({
      "  A SMALL PATTERN", "FREQUENCY MHZ: 7.1", "DBI AT 0 DB: 2.15", "GAIN: DIRECTIVE", header,
      item("12.5", "10.5", "-0.10"), item("13.5", "0", "-0.2"), "", item("90", "0", "-1E-3"),
  }));
  EXPECT_EQ(report.title, "A SMALL PATTERN");
  EXPECT_EQ(report.labels.frequency_mhz, 7.1);
  EXPECT_EQ(report.labels.dbi_at_0_db, 2.15);
  EXPECT_EQ(report.labels.gain, GainKind::Directive);
  const PatternFigures& figures = report.figures;
  EXPECT_EQ(figures.samples, 4);
  // The blank line is a sample straight up at 0 dB, the largest level.
  EXPECT_EQ(figures.peak_db, 0);
  EXPECT_EQ(figures.peak->elevation_deg, 90);
  EXPECT_EQ(figures.vertical_angles.count, 4);  // 12, 14, 0 and 90
  EXPECT_EQ(figures.vertical_angles.first_deg, 0);
  EXPECT_EQ(figures.azimuths.count, 2);  // 10 and 0
  const FiguresReport without_blank = figures_of_text(lines({header, item("12.5", "10.5", "-0.10"), item("13.5", "0", "-0.2")}));
  EXPECT_EQ(without_blank.figures.peak_db, -0.1);
  EXPECT_EQ(without_blank.figures.peak->elevation_deg, 78);
  EXPECT_EQ(without_blank.figures.peak->azimuth_deg, 10);
  EXPECT_EQ(without_blank.title, "");
  EXPECT_EQ(figures_of_text(lines({"A TITLE", header, item("0", "0", "0")}), "ANOTHER").title, "ANOTHER");
}

// The largest total gain and the total gain behind it, read straight from
// nec2c's listing: the pattern table's lines are THETA PHI and three gains.
struct ListingPeak {
  double theta_deg = 0, phi_deg = 0, total_db = -1e9, behind_db = 0;
};

ListingPeak peak_in_listing(const std::string& listing) {
  std::istringstream text(listing.substr(listing.find("RADIATION PATTERNS")));
  std::string line;
  std::vector<std::array<double, 3>> rows;  // theta, phi, total
  while (std::getline(text, line)) {
    double theta, phi, first, second, total;
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf", &theta, &phi, &first, &second, &total) == 5) {
      rows.push_back({theta, phi, total});
    } else if (!rows.empty()) {
      break;
    }
  }
  ListingPeak peak;
  for (const auto& [theta, phi, total] : rows) {
    if (total > peak.total_db) peak = {theta, phi, total, 0};
  }
  for (const auto& [theta, phi, total] : rows) {
    if (theta == peak.theta_deg && std::fmod(phi, 360) == std::fmod(peak.phi_deg + 180, 360)) peak.behind_db = total;
  }
  return peak;
}

TEST(FiguresSequence, RealYagiAgreesWithItsListing) {
  const std::string deck = "examples/yagi_over_ground.nec";
  const std::string listing = testing::nec_listing(deck);
  const ListingPeak expected = peak_in_listing(listing);
  ASSERT_GT(expected.total_db, 5) << "a Yagi's gain";
  convert::ConversionOptions options;
  options.source_name = "yagi.out";
  const FiguresReport report = figures_of_text(convert::convert_listing(convert::parse_listing(listing), options));
  const PatternFigures& figures = report.figures;
  ASSERT_TRUE(figures.peak && figures.front_to_back_db);
  // The grid steps 5 degrees in THETA and 10 in PHI; the levels are given
  // to hundredths of a dB.
  EXPECT_NEAR(figures.peak->elevation_deg, 90 - expected.theta_deg, 5);
  EXPECT_NEAR(figures.peak->azimuth_deg, expected.phi_deg, 10);
  ASSERT_TRUE(peak_dbi(report));
  EXPECT_NEAR(*peak_dbi(report), expected.total_db, 0.011);
  EXPECT_NEAR(*figures.front_to_back_db, expected.total_db - expected.behind_db, 0.011);
  EXPECT_EQ(report.labels.frequency_mhz, 14.2);
  EXPECT_EQ(report.title, "THREE-ELEMENT YAGI FOR 14.2 MHZ; 10 M ABOVE REAL GROUND");
  // A beam, not an omni, whose widths the grid can tell.
  EXPECT_FALSE(figures.omnidirectional);
  ASSERT_TRUE(figures.beamwidth_azimuth && figures.beamwidth_elevation);
  EXPECT_GT(figures.beamwidth_azimuth->width_deg, 20);
  EXPECT_LT(figures.beamwidth_azimuth->width_deg, 180);
  EXPECT_GT(figures.beamwidth_elevation->width_deg, 10);
  EXPECT_LT(figures.beamwidth_elevation->width_deg, 90);
}

}  // namespace
}  // namespace kalmur
