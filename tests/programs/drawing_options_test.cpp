// The drawing options run whole by both programs, as a user types them:
// the picture's own view and scale typed out draw the picture without
// them; shading changes the palette alone; a view under which a pattern
// does not fit is named; all of them together in a batch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/files/png_decode.h"

namespace kalmur::testing {
namespace {

namespace fs = std::filesystem;

// Each test makes its own folder under the test temporary directory, named with the process id so
// that two test processes do not share files. The destructor removes it with everything the runs
// left in it.
struct Folder {
  fs::path path = fs::path(::testing::TempDir()) / ("drawing_options_" + std::to_string(::getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};

// The exit code, everything the program wrote to standard error, and the saved picture decoded, or
// nullopt when no PNG was saved.
struct ProgramRun {
  int status;
  std::string errors;
  std::optional<DecodedPng> picture;
};

// `program` in batch on `pattern` (a path) with `options`, saving to a
// PNG in `folder`.
ProgramRun run(const Folder& folder, const char* program, const std::string& options, const std::string& pattern) {
  const fs::path png = folder.path / "picture.png", errors = folder.path / "errors.txt";
  // Each run writes to the same PNG path, so the old one is removed first. Without this, a run
  // that saves nothing would return the previous run's picture.
  fs::remove(png);
  // The paths are quoted but `options` is not, so the shell splits one string such as "--shade
  // --view 90,20" into separate arguments. Standard output is thrown away and standard error goes
  // to the errors file.
  const std::string command = "KALMUR_DISPLAY=none '" + std::string(KALMUR_BINARY_DIR) + "/" + program +
                              "' --batch " + options + " -o '" + png.string() + "' '" + pattern + "' >/dev/null 2>'" +
                              errors.string() + "'";
  // std::system returns a wait status, and WEXITSTATUS takes the program's exit code out of it.
  const int status = std::system(command.c_str());
  std::ifstream error_file(errors);
  // The PNG is decoded only if the run left one, so a missing picture shows up as nullopt and not
  // as a decode of an absent file.
  return {WEXITSTATUS(status), {std::istreambuf_iterator<char>(error_file), {}},
          fs::exists(png) ? decode_png(file_bytes(png.string())) : std::nullopt};
}

std::string example(const char* name) { return std::string(KALMUR_SOURCE_DIR) + "/examples/" + name; }

const char* const programs[] = {"kalmur", "kalmur1"};

TEST(DrawingOptions, TheDefaultsTypedOutDrawThePictureWithoutThem) {
  const Folder folder;
  // Each entry spells out what the plain run already uses: the view in three spellings (the second
  // without its second number, the third with "=", a trailing zero and a plus sign) and the scale.
  // Each must give the plain run's pixels.
  const char* const options[] = {"--view 16.875,39.375", "--view 16.875", "--view=16.8750,+39.375",
                                 "--scale voltage"};
  for (const char* program : programs) {
    for (const char* name : {"dipole_over_ground.pat", "phased_verticals.pat", "yagi_over_ground_turned.pat"}) {
      // One plain run per program and example serves as the reference for all four option runs.
      const ProgramRun plain = run(folder, program, "", example(name));
      ASSERT_TRUE(plain.picture.has_value()) << program << " " << name;
      for (const char* option : options) {
        const ProgramRun typed = run(folder, program, option, example(name));
        ASSERT_TRUE(typed.picture.has_value()) << program << " " << name << " " << option;
        EXPECT_EQ(typed.status, plain.status) << program << " " << name << " " << option;
        EXPECT_TRUE(typed.picture->pixels == plain.picture->pixels) << program << " " << name << " " << option;
      }
    }
  }
}

// Colours are compared by red, green and blue only.
bool same_colour(const png_color& a, const png_color& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST(DrawingOptions, ShadingChangesTheLevelColoursAndNoPixel) {
  const Folder folder;
  for (const char* program : programs) {
    const ProgramRun plain = run(folder, program, "", example("three_element_array.pat"));
    const ProgramRun shaded = run(folder, program, "--shade", example("three_element_array.pat"));
    ASSERT_TRUE(plain.picture && shaded.picture) << program;
    EXPECT_EQ(shaded.status, 0) << program;
    // Shading must leave every pixel's palette index as it was, so only the palette can differ.
    EXPECT_TRUE(plain.picture->pixels == shaded.picture->pixels) << program;
    ASSERT_EQ(shaded.picture->palette.size(), 16u);
    // Each attribute from 6 to 15 is checked against every lower attribute except 3. For example,
    // 6 is checked against 0, 1, 2, 4 and 5. Pairs that are both below 6 are not checked.
    for (std::size_t attribute = 6; attribute < 16; ++attribute) {
      for (std::size_t other = 0; other < attribute; ++other) {
        if (other == 3) continue;  // the scratch colour, never seen in the picture
        EXPECT_FALSE(same_colour(shaded.picture->palette[attribute], shaded.picture->palette[other]))
            << program << ": attributes " << attribute << " and " << other;
      }
    }
  }
}

// An example 9 dB louder fits the screen seen from the picture's own view,
// but not seen from the side along the beam.
TEST(DrawingOptions, AViewUnderWhichThePatternDoesNotFitIsNamed) {
  const Folder folder;
  // The file is read in binary so that its "\r\n" line ends survive and can be split on below.
  std::ifstream source(example("yagi_over_ground.pat"), std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(source), {}};
  std::string louder;
  bool after_header = false;
  for (std::size_t start = 0; start < text.size();) {
    // find gives npos on a last line that has no "\r\n", and min clamps that to the end of the
    // text.
    std::size_t end = std::min(text.find("\r\n", start), text.size());
    std::string line = text.substr(start, end - start);
    // Only sample lines after the header are changed. The level is the 8 characters from index 55,
    // so a line needs at least 63 characters to hold it.
    if (after_header && line.size() >= 63) {
      char level[16];
      // The level is reformatted to the same 8-column width so that the columns do not move. For
      // example, "   -3.20" becomes "    5.80".
      std::snprintf(level, sizeof level, "%8.2f", std::stod(line.substr(55, 8)) + 9.0);
      line.replace(55, 8, level);
    }
    // The flag is set only after the header line itself has been copied, so the header is never
    // changed.
    after_header = after_header || line.starts_with("ANGLE");
    // A "\r\n" is put back only where the line had one, so a last line without a line end stays
    // without one.
    louder += line + (end < text.size() ? "\r\n" : "");
    // On a last line without a line end, `end` is the text's size, so `start` passes it and the
    // loop stops.
    start = end + 2;
  }
  const std::string pattern = (folder.path / "louder.pat").string();
  std::ofstream(pattern, std::ios::binary) << louder;
  const ProgramRun fits = run(folder, "kalmur", "", pattern);
  EXPECT_EQ(fits.status, 0) << fits.errors;
  // From this side view, the 9 dB louder pattern must fail with exit code 1. The error output must
  // carry both the general message and one that names the view.
  const ProgramRun does_not_fit = run(folder, "kalmur", "--view 90,0", pattern);
  EXPECT_EQ(does_not_fit.status, 1);
  EXPECT_NE(does_not_fit.errors.find("Illegal function call"), std::string::npos) << does_not_fit.errors;
  EXPECT_NE(does_not_fit.errors.find("the picture seen from --view 90,0 does not fit the screen"), std::string::npos)
      << does_not_fit.errors;
}

// Every option at once, in a batch: a picture, and not the plain one.
TEST(DrawingOptions, AllTogetherInABatch) {
  const Folder folder;
  for (const char* program : programs) {
    const ProgramRun plain = run(folder, program, "", example("yagi_over_ground.pat"));
    // Each scale is combined with shading and a side view, and every combination must still exit 0
    // and draw something other than the plain picture.
    for (const char* scale : {"power", "arrl", "db:-25"}) {
      const ProgramRun chosen = run(folder, program, std::string("--shade --view 90,20 --scale ") + scale,
                             example("yagi_over_ground.pat"));
      EXPECT_EQ(chosen.status, 0) << program << " " << scale << ": " << chosen.errors;
      ASSERT_TRUE(plain.picture && chosen.picture) << program << " " << scale;
      EXPECT_FALSE(chosen.picture->pixels == plain.picture->pixels) << program << " " << scale;
    }
  }
}

}  // namespace
}  // namespace kalmur::testing
