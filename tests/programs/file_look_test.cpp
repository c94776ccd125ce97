// The look at a pattern file as lines: what it takes for a mistake, and
// what it leaves alone.
#include "programs/file_look.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kalmur {
namespace {

using namespace std::string_literals;

// Fields in their columns, as the reader cuts them from an item.
std::string sample(const std::string& level, const std::string& leading_blanks = "") {
  std::string line = leading_blanks + "10            20           " + level;
  line.resize(leading_blanks.size() + 55, ' ');
  return line + level + "\r\n";
}

TEST(FileLook, TellsMistakesApartFromWhatIsRight) {
  struct Case {
    const char* name;
    std::string bytes;
    FileLook expected;
  };
  const std::string header = "A PATTERN, 1,5 GHZ\r\nANGLE\r\n";
  const Case cases[] = {
      {"a sound file", header + sample("-1.50") + sample("0.00"), {.header_found = true, .sample_lines = 2}},
      {"leading blanks move the columns with the item", header + sample("-1.50", "    "),
       {.header_found = true, .sample_lines = 1}},
      {"a decimal comma in a sample, none in the free text", header + sample("-1,50"),
       {.header_found = true, .sample_lines = 1, .decimal_comma_line = 3}},
      {"levels that are no number, blank ones left alone",
       header + sample("nan") + sample("") + sample("-inf") + sample("x") + sample("NaN"),
       {.header_found = true, .sample_lines = 5, .level_not_a_number_lines = {3, 5, 6}, .level_not_a_number_count = 4}},
      {"a level just above what a point stores", header + sample("15.57"),
       {.header_found = true, .sample_lines = 1, .level_too_large_line = 3, .level_too_large_db = 15.57}},
      {"a level just below it", header + sample("15.56"), {.header_found = true, .sample_lines = 1}},
      {"numbers apart by tabs", header + sample("-1.50") + "0\t0\t-1.5\r\n",
       {.header_found = true, .sample_lines = 2, .whitespace_columns_line = 4}},
      {"numbers apart by blanks, the level's columns left blank", header + "0 0 -1.5\r\n",
       {.header_found = true, .sample_lines = 1, .whitespace_columns_line = 3}},
      {"two numbers and a tab are not enough", header + "0\t-1.5\r\n", {.header_found = true, .sample_lines = 1}},
      // A tab or a comma counts wherever it stands in the line, at its end too.
      {"a tab as a long line's last byte", header + "0 0" + std::string(52, ' ') + "-1.5\t\r\n",
       {.header_found = true, .sample_lines = 1, .whitespace_columns_line = 3}},
      {"a decimal comma in a long line's last bytes", header + "0" + std::string(57, ' ') + "1,5\r\n",
       {.header_found = true, .sample_lines = 1, .decimal_comma_line = 3}},
      {"line feeds alone", "ANGLE\n"s + "1 2\n", {.line_feeds_alone = true, .header_found = true, .sample_lines = 1}},
      {"UTF-16 without a byte order mark", "A\0N\0G\0L\0E\0\r\0\n\0"s, {.utf16 = true}},
      {"UTF-16, big end first", "\0A\0N\0G\0L\0E\0\r\0\n"s, {.utf16 = true}},
      {"a deck", "CM A DIPOLE\nCE\nGW 1 21 0 0 -5 0 0 5 0.001\nEN\n",
       {.line_feeds_alone = true, .nec_deck = true}},
      {"a wire named in free text is no deck", "GW IS A WIRE\r\nANGLE\r\n", {.header_found = true}},
      {"a listing", "\n   NUMERICAL ELECTROMAGNETICS CODE\n", {.line_feeds_alone = true, .nec_listing = true}},
  };
  for (const Case& c : cases) {
    const FileLook look = look_at_bytes(c.bytes);
    const FileLook& e = c.expected;
    EXPECT_EQ(look.utf16, e.utf16) << c.name;
    EXPECT_EQ(look.line_feeds_alone, e.line_feeds_alone) << c.name;
    EXPECT_EQ(look.nec_deck, e.nec_deck) << c.name;
    EXPECT_EQ(look.nec_listing, e.nec_listing) << c.name;
    EXPECT_EQ(look.header_found, e.header_found) << c.name;
    EXPECT_EQ(look.sample_lines, e.sample_lines) << c.name;
    EXPECT_EQ(look.level_too_large_line, e.level_too_large_line) << c.name;
    EXPECT_DOUBLE_EQ(look.level_too_large_db, e.level_too_large_db) << c.name;
    EXPECT_EQ(look.whitespace_columns_line, e.whitespace_columns_line) << c.name;
    EXPECT_EQ(look.decimal_comma_line, e.decimal_comma_line) << c.name;
    EXPECT_EQ(look.level_not_a_number_lines, e.level_not_a_number_lines) << c.name;
    EXPECT_EQ(look.level_not_a_number_count, e.level_not_a_number_count) << c.name;
  }
}

// A file is looked at in pieces of 64 KiB: a line cut by a piece's end,
// a carriage return and its line feed in two pieces, a line feed as a
// piece's last byte, each looked at as in one piece. The lines that tell
// something stand where the pieces meet, shifted a byte at a time.
TEST(FileLook, AFileInPiecesIsLookedAtAsAWhole) {
  constexpr std::size_t piece = 64 << 10;
  const std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / ("file_look_test_" + std::to_string(::getpid()) + ".pat");
  for (int shift = -70; shift <= 70; shift += 7) {
    std::string bytes = "A PATTERN\r\nANGLE\r\n";
    while (bytes.size() + 200 < piece + static_cast<std::size_t>(shift + 100)) bytes += sample("-1.50");
    bytes += sample("1,5") + sample("nan") + "0\t0\t-1.5\r\n" + sample("15.60");
    while (bytes.size() + 200 < 2 * piece + static_cast<std::size_t>(shift + 100)) bytes += sample("-2.50");
    bytes += sample("x") + sample("-3.00") + "ANGLE WITHOUT A LINE END";
    std::ofstream(path, std::ios::binary) << bytes;
    const FileLook whole = look_at_bytes(bytes), in_pieces = look_at_file(path.string());
    SCOPED_TRACE("shift " + std::to_string(shift));
    ASSERT_NE(whole.decimal_comma_line, 0);
    ASSERT_NE(whole.level_too_large_line, 0);
    EXPECT_EQ(in_pieces.empty, whole.empty);
    EXPECT_EQ(in_pieces.line_feeds_alone, whole.line_feeds_alone);
    EXPECT_EQ(in_pieces.header_found, whole.header_found);
    EXPECT_EQ(in_pieces.sample_lines, whole.sample_lines);
    EXPECT_EQ(in_pieces.level_too_large_line, whole.level_too_large_line);
    EXPECT_EQ(in_pieces.whitespace_columns_line, whole.whitespace_columns_line);
    EXPECT_EQ(in_pieces.decimal_comma_line, whole.decimal_comma_line);
    EXPECT_EQ(in_pieces.level_not_a_number_lines, whole.level_not_a_number_lines);
    EXPECT_EQ(in_pieces.level_not_a_number_count, whole.level_not_a_number_count);
  }
  std::filesystem::remove(path);
}

TEST(FileLook, TheLargestStorableLevelIsWhereAPointsRadiusOverflows) {
  // 10^(L/20) / 6 x 32767 rounds to 32768 just above the level.
  EXPECT_NEAR(largest_storable_level_db(), 15.5632, 0.0001);
}

}  // namespace
}  // namespace kalmur
