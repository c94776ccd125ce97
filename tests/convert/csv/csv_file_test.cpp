// CSV patterns as scripts and spreadsheets write them, refused where they
// are not, and written and read back the same.
#include "convert/csv/csv_file.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/conversion_error.h"

namespace kalmur::testing {
namespace {

using convert::ConversionError;
using convert::parse_csv;
using convert::PatternTable;

// The three texts hold the same two directions in three styles: commas; semicolons with CRLF
// endings and upper-case names; and runs of spaces and tabs with a trailing comment and no final
// line break.
TEST(CsvFile, EachSeparatorCommentsAndBlankLines) {
  const std::string texts[] = {
      "theta,phi,gain_dbi\n90,0,2.15\n90,10,-3.5\n",
      "# from a script\nTHETA;PHI;GAIN_DBI\r\n90;0;2.15\r\n\r\n90;10;-3.5\r\n",
      "theta  phi\tgain_dbi\n 90 0 2.15   # broadside\n90 10 -3.5",
  };
  for (const std::string& text : texts) {
    const PatternTable table = parse_csv(text);
    // ASSERT ends this text's checks on a wrong count, so the indexing below stays within the
    // samples.
    ASSERT_EQ(table.samples.size(), 2u) << text;
    EXPECT_EQ(table.samples[0].theta_deg, 90);
    EXPECT_EQ(table.samples[1].phi_deg, 10);
    EXPECT_EQ(table.samples[0].total_db, 2.15);
    EXPECT_EQ(table.samples[1].total_db, -3.5);
    // Three columns carry only the total, so the first component keeps the no-field level.
    EXPECT_EQ(table.samples[1].first_db, convert::no_field_db) << "no components";
    // Without header comments the offset stays 0, and gains are stored as read.
    EXPECT_EQ(table.dbi_at_0_db, 0);
  }
}

TEST(CsvFile, RefusedWithTheLineToBlame) {
  struct Case {
    std::string text;
    int line;
    std::string message;
  };
  const Case cases[] = {
      {"", 0, "no header line theta,phi,gain_dbi"},
      {"# only a comment\n", 1, "no header line"},
      {"theta,phi,gain\n90,0,1\n", 1, "not the header theta,phi,gain_dbi"},
      {"90,0,1\n", 1, "not the header"},
      {"theta,phi,gain_dbi\n", 1, "no directions after the header"},
      {"theta,phi,gain_dbi\n90,0\n", 2, "a line of 2 fields"},
      {"theta,phi,gain_dbi\n90,0,1,2\n", 2, "a line of 4 fields"},
      {"theta,phi,gain_dbi\n90,0,1\n90,x,1\n", 3, "phi \"x\" is not a finite number"},
      {"theta,phi,gain_dbi\n90,0,nan\n", 2, "gain_dbi \"nan\" is not a finite number"},
      {"theta,phi,gain_dbi\n40000,0,1\n", 2, "an angle beyond 32767 degrees"},
      {"# frequency_mhz: lots\ntheta,phi,gain_dbi\n90,0,1\n", 1, "the frequency \"lots\""},
  };
  // A case passes only on a ConversionError whose message contains the case's text and whose line
  // matches.
  for (const Case& c : cases) {
    try {
      parse_csv(c.text);
      ADD_FAILURE() << "not refused: " << c.message;
    } catch (const ConversionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      EXPECT_EQ(error.line_number(), c.line) << c.message;
    }
  }
}

TEST(CsvFile, WrittenInDbiAndReadBackTheSame) {
  PatternTable table;
  table.frequency_mhz = 14.2;
  table.gain = GainKind::Directive;
  table.dbi_at_0_db = 17.5;
  table.samples = {convert::total_only(90, 0, 0), convert::total_only(92.5, 359.9, -0.1),
                   convert::total_only(180, 0, convert::no_field_db)};
  // Gains are written relative to dbi_at_0_db: 0 becomes 17.5 and -0.1 becomes 17.4, while the
  // no-field level is written unshifted.
  const std::string text = convert::csv_text(table);
  EXPECT_EQ(text, "# frequency_mhz: 14.2\n# gain: directive\ntheta,phi,gain_dbi\n90,0,17.5\n92.5,359.9,17.4\n"
                  "180,0,-999.99\n");
  const PatternTable again = parse_csv(text);
  EXPECT_EQ(again.frequency_mhz, 14.2);
  EXPECT_EQ(again.gain, GainKind::Directive);
  ASSERT_EQ(again.samples.size(), 3u);
  EXPECT_EQ(again.samples[1].theta_deg, 92.5);
  // The samples are read back as absolute dBi, so the 17.4 from the text must equal this sum
  // exactly.
  EXPECT_EQ(again.samples[1].total_db, 17.5 + -0.1);
  EXPECT_EQ(again.samples[2].total_db, convert::no_field_db) << "no field stays no field";
}

}  // namespace
}  // namespace kalmur::testing
