// The antenna file's header, its two cuts and every way a file is refused.
#include "convert/msi/msi_file.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/conversion_error.h"
#include "tests/convert/msi/msi_fixture.h"

namespace kalmur::testing {
namespace {

using convert::ConversionError;
using convert::MsiFile;
using convert::parse_msi;

// The header uses LF endings against the cuts' CRLF and has one key in lower case, so both must be
// accepted.
TEST(MsiFile, HeaderKeysAndBothCuts) {
  const MsiFile file = parse_msi(msi_fixture(
      "NAME TEST SECTOR\nMAKE WORKSHOP\nFREQUENCY 1800\nH_WIDTH 65\nFRONT_TO_BACK 9\nGAIN 15.35 dBd\n"
      "TILT ELECTRICAL\nCOMMENT first\ncomment second\nPOLARIZATION +45\n"));
  EXPECT_EQ(file.name, "TEST SECTOR");
  EXPECT_EQ(file.make, "WORKSHOP");
  EXPECT_DOUBLE_EQ(file.frequency_mhz, 1800);
  // 15.35 dBd plus 2.15 dB gives 17.5 dBi.
  EXPECT_DOUBLE_EQ(file.gain_dbi, 17.5);
  EXPECT_EQ(file.tilt, "ELECTRICAL");
  EXPECT_EQ(file.h_width_deg, 65);
  // There is no V_WIDTH line, so the optional stays empty.
  EXPECT_FALSE(file.v_width_deg);
  EXPECT_EQ(file.front_to_back_db, 9);
  EXPECT_EQ(file.comments, (std::vector<std::string>{"first", "second"}));
  // Keys the parser does not know are kept in order as name and value pairs.
  ASSERT_EQ(file.other_keys.size(), 1u);
  EXPECT_EQ(file.other_keys[0].first, "POLARIZATION");
  EXPECT_EQ(file.other_keys[0].second, "+45");
  // These are both ends, the quarters and each side of 180, where a mirrored or shifted reading
  // would part from the fixture's formulas.
  for (int angle : {0, 1, 90, 179, 180, 270, 359}) {
    EXPECT_DOUBLE_EQ(file.horizontal[angle], fixture_horizontal(angle)) << angle;
    EXPECT_DOUBLE_EQ(file.vertical[angle], fixture_vertical(angle)) << angle;
  }
}

TEST(MsiFile, GainIsInDbdUnlessDbiFollows) {
  struct Case {
    const char* gain_line;
    double gain_dbi;
  };
  // A bare number and dBd both gain 2.15 dB; dBi in any case is kept as given, a negative value
  // too.
  for (const Case& c : {Case{"GAIN 15", 17.15}, Case{"GAIN 15 dBd", 17.15}, Case{"GAIN 15 DBI", 15},
                        Case{"gain 15 dbi", 15}, Case{"GAIN -1.5 dBi", -1.5}}) {
    EXPECT_DOUBLE_EQ(parse_msi(msi_fixture(std::string(c.gain_line) + "\n")).gain_dbi, c.gain_dbi) << c.gain_line;
  }
}

// The fixture's lines: 1 NAME, 2 HORIZONTAL, 3 to 362 its points, 363
// VERTICAL, 364 to 723 its points.
TEST(MsiFile, RefusedWithTheLineToBlame) {
  // Replaces the first place of a piece that must be present in the valid text, giving a text
  // spoiled in one spot.
  const std::string good = msi_fixture("NAME X\n");
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    int line;
    std::string message;
  };
  const Case cases[] = {
      {replaced("HORIZONTAL 360", "HORIZONTAL 180"), 2, "the HORIZONTAL cut has 180 points; a cut holds 360"},
      {replaced("VERTICAL 360", "VERTICAL"), 363, "the VERTICAL cut has no count of points"},
      {good.substr(0, good.find("VERTICAL")), 362, "no VERTICAL cut: an MSI antenna file holds both"},
      {"NAME X\n" + good.substr(good.find("VERTICAL")), 362, "no HORIZONTAL cut"},
      {replaced("\r\n359 17.95", ""), 362, "the HORIZONTAL cut ends after 359 of its 360 points"},
      {replaced("\r\n17 0.85", "\r\n17 0,85"), 20, "the attenuation is not a number: \"0,85\""},
      {replaced("\r\n17 0.85", "\r\n17 -0.85"), 20, "a negative attenuation -0.85 in the HORIZONTAL cut"},
      {replaced("\r\n17 0.85", "\r\n16 0.85"), 20, "the angle 16 is twice in the HORIZONTAL cut"},
      {replaced("\r\n17 0.85", "\r\n17.5 0.85"), 20, "\"17.5\" of the HORIZONTAL cut is not a whole degree"},
      {replaced("\r\n17 0.85", "\r\n360 0.85"), 20, "is not a whole degree from 0 to 359"},
      {replaced("\r\n17 0.85", "\r\n17 0.85 1"), 20, "is not two numbers"},
      {"NAME X\nGAIN 10 dBw\n" + good.substr(7), 2, "GAIN in \"dBw\""},
      {"NAME X\nFREQUENCY high\n" + good.substr(7), 2, "FREQUENCY is not a number: \"high\""},
      {"NAME X\n0 1.5\n" + good.substr(7), 2, "a point outside the cuts"},
      {good + "HORIZONTAL 360\n", 724, "a second HORIZONTAL cut"},
  };
  // A parse that returns fails the case; only a ConversionError is caught.
  for (const Case& c : cases) {
    try {
      parse_msi(c.text);
      ADD_FAILURE() << "not refused: " << c.message;
    } catch (const ConversionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      EXPECT_EQ(error.line_number(), c.line) << c.message;
    }
  }
}

// The gain may drift by 0.005 through writing and reading, while the two-decimal cuts and the
// width set by hand must come back exactly.
TEST(MsiFile, WrittenAndReadBackTheSame) {
  MsiFile file = parse_msi(msi_fixture());
  file.comments = {"a comment"};
  file.h_width_deg = 64.5;
  const MsiFile again = parse_msi(convert::msi_text(file));
  EXPECT_EQ(again.name, file.name);
  EXPECT_EQ(again.make, file.make);
  EXPECT_EQ(again.frequency_mhz, file.frequency_mhz);
  EXPECT_NEAR(again.gain_dbi, file.gain_dbi, 0.005);
  EXPECT_EQ(again.comments, file.comments);
  EXPECT_EQ(again.h_width_deg, 64.5);
  EXPECT_EQ(again.horizontal, file.horizontal);
  EXPECT_EQ(again.vertical, file.vertical);
}

}  // namespace
}  // namespace kalmur::testing
