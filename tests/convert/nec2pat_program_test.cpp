// The nec2pat program as a user runs it: its command line, what it writes
// where, its refusals, and the whole way from a deck through nec2c and
// nec2pat to kalmur's picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "render/palette.h"
#include "tests/convert/nec_listing.h"
#include "tests/platform/files/png_decode.h"

namespace kalmur::testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs a shell command line with its output streams caught.
Outcome run_shell(const std::string& command_line) {
  const fs::path folder = convert_test_folder();
  const fs::path out = folder / "stdout", err = folder / "stderr";
  const std::string command = command_line + " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, file_text(out), file_text(err)};
}

Outcome nec2pat(const std::string& arguments) { return run_shell("'" KALMUR_BINARY_DIR "/nec2pat' " + arguments); }

std::string quoted(const fs::path& path) {
  std::string text = "'";  // built piece by piece: GCC 12 warns wrongly about "'" + text + "'"
  text += path.string();
  text += '\'';
  return text;
}

TEST(Nec2patProgram, CommandLines) {
  const std::string yagi = quoted(nec_listing_path("examples/yagi_over_ground.nec"));
  const std::string two = quoted(nec_listing_path("tests/convert/decks/yagi_two_frequencies.nec"));
  const std::string deck = "'" KALMUR_SOURCE_DIR "/examples/yagi_over_ground.nec'";
  struct Case {
    std::string arguments;
    int status;
    std::string out, err;  // text each stream must hold; empty: the stream stays empty
  };
  const Case cases[] = {
      {"--help", 0, "Usage: nec2pat [--table N]", ""},
      {"--version", 0, "nec2pat ", ""},
      {"", 2, "", "no NEC output listing named"},
      {"--turn 15 " + yagi, 2, "", "--turn takes a multiple of 10"},
      {"--turn x " + yagi, 2, "", "--turn takes a whole number"},
      {"--table 0 " + yagi, 2, "", "--table counts from 1"},
      {"--table", 2, "", "--table needs a value"},
      {"--colour " + yagi, 2, "", "unknown option --colour"},
      {"-x.out", 2, "", "unknown option -x.out; a file name that starts with '-' goes after '--': nec2pat -- -x.out"},
      {"--dbi=yes " + yagi, 2, "", "--dbi takes no value"},
      {"--table=1 --turn=-90 -o", 2, "", "-o needs a value"},
      {"--table 2 --help", 0, "Usage: nec2pat [--table N]", ""},
      {yagi + " " + two, 2, "", "more than one listing"},
      {"--list --dbi " + two, 2, "", "--list takes no other option"},
      {"/nonexistent/deck.out", 1, "", "nec2pat: /nonexistent/deck.out: cannot open it: No such file"},
      {deck, 1, "", ":1: not a NEC-2 output listing"},
      {"--table 4 " + two, 1, "", "no pattern table 4: the listing holds 3"},
      {"--list " + two, 0,
       "1  14 MHz  370 directions  THETA 0 to 90 step 10  PHI 0 to 360 step 10  largest total gain 11.61 dBi\n"
       "2  14.4 MHz  370 directions  THETA 0 to 90 step 10  PHI 0 to 360 step 10  largest total gain 11.92 dBi\n"
       "3  14.4 MHz",
       ""},
      {"--dbi " + yagi, 0, "LEVELS IN DBI", "warning: the largest total gain is 11.89 dBi"},
      {"-- " + yagi, 0, "ANGLE", ""},
      {"--table=2 --turn=-90 " + two, 0, "ANGLE", ""},
  };
  for (const Case& c : cases) {
    const Outcome outcome = nec2pat(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.arguments << "\n" << outcome.err;
    auto holds = [](const std::string& stream, const std::string& text) {
      return text.empty() ? stream.empty() : stream.find(text) != std::string::npos;
    };
    EXPECT_TRUE(holds(outcome.out, c.out)) << c.arguments << ": standard output\n" << outcome.out.substr(0, 400);
    EXPECT_TRUE(holds(outcome.err, c.err)) << c.arguments << ": standard error\n" << outcome.err;
    if (c.status == 1) {
      EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << c.arguments;
    }
  }
}

// -o writes the same text as standard output, and a refused conversion
// leaves the old file as it was with nothing beside it.
TEST(Nec2patProgram, OutputFileReplacedOnlyWhenComplete) {
  const fs::path folder = convert_test_folder() / "output";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path target = folder / "yagi.pat";
  const std::string yagi = quoted(nec_listing_path("examples/yagi_over_ground.nec"));
  const std::string phi3 = quoted(nec_listing_path("tests/convert/decks/dipole_phi3.nec"));

  std::ofstream(target) << "the old pattern\r\n";
  ASSERT_EQ(nec2pat("-o " + quoted(target) + " " + phi3).status, 1);
  EXPECT_EQ(file_text(target), "the old pattern\r\n");

  const Outcome written = nec2pat("-o " + quoted(target) + " " + yagi);
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_TRUE(written.out.empty());
  EXPECT_EQ(file_text(target), nec2pat(yagi).out);

  EXPECT_EQ(nec2pat("-o " + quoted(folder / "missing" / "yagi.pat") + " " + yagi).status, 1);
  const fs::path a_folder = folder / "folder.pat";
  fs::create_directory(a_folder);
  const Outcome over_folder = nec2pat("-o " + quoted(a_folder) + " " + yagi);
  EXPECT_EQ(over_folder.status, 1);
  EXPECT_NE(over_folder.err.find("cannot replace"), std::string::npos) << over_folder.err;
  EXPECT_TRUE(fs::is_directory(a_folder));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
      << "no temporary file is left beside yagi.pat and folder.pat";
}

// Deck -> nec2c -> nec2pat -> each program headless: the stop report and a
// surface in the level colours.
TEST(Nec2patProgram, FromADeckToAPicture) {
  const fs::path folder = convert_test_folder();
  const fs::path pattern = folder / "yagi_turned.pat";
  const fs::path png = folder / "yagi_turned.png";
  const Outcome converted =
      nec2pat("--turn 90 -o " + quoted(pattern) + " " + quoted(nec_listing_path("examples/yagi_over_ground.nec")));
  ASSERT_EQ(converted.status, 0) << converted.err;
  for (const std::string program : {"kalmur", "kalmur1"}) {
    fs::remove(png);
    const Outcome drawn = run_shell("printf '%s\\n' " + quoted(pattern) + " | KALMUR_DISPLAY=none KALMUR_SCREEN=" +
                                    quoted(png) + " '" KALMUR_BINARY_DIR "/" + program + "'");
    EXPECT_EQ(drawn.status, 0) << program << "\n" << drawn.out;
    EXPECT_NE(drawn.out.find("STOP in "), std::string::npos) << program << "\n" << drawn.out;
    const std::optional<DecodedPng> picture = decode_png(file_bytes(png.string()));
    ASSERT_TRUE(picture.has_value()) << program;
    const auto level_pixels = std::count_if(picture->pixels.begin(), picture->pixels.end(), [](std::uint8_t pixel) {
      return pixel >= first_level_attribute && pixel <= last_level_attribute;
    });
    EXPECT_GT(level_pixels, 2000) << program << ": the surface in the level colours";
  }
}

}  // namespace
}  // namespace kalmur::testing
