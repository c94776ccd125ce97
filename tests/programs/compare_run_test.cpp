// Two pattern files side by side in one run of either program: each half
// is, pixel for pixel, that file's captioned picture drawn alone on the
// shared scale; the differences under the captions are the figures' own,
// worked out by hand for a beam and the same beam 3 dB stronger; the
// polar plot carries both cuts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/convert/nec/nec_listing.h"
#include "tests/platform/files/png_decode.h"
#include "driver/main_sequence.h"
#include "render/polar_plot.h"
#include "tests/support/headless_run.h"
#include "tests/support/program_run.h"

namespace kalmur::testing {
namespace {

namespace fs = std::filesystem;

// A beam along azimuth 0 in the horizontal plane, 19 rows of 37 azimuths:
// the voltage falls as (1 + cos az) / 2 round the horizon and as the
// sine of the vertical angle above and below it, never below -26 dB;
// `added_db` on every level.
std::string beam_pattern(double added_db) {
  std::string text = "A BEAM FOR COMPARING\r\nANGLE\r\n";
  for (int vertical = 0; vertical <= 180; vertical += 10) {
    for (int azimuth = 0; azimuth <= 360; azimuth += 10) {
      const double radians = M_PI / 180;
      const double voltage = (1 + std::cos(azimuth * radians)) / 2 * std::sin(vertical * radians);
      const double level_db = std::round(100 * (20 * std::log10(std::max(voltage, 0.05)) + added_db)) / 100;
      char line[96];
      std::snprintf(line, sizeof line, "%-14d%-13d%-14.2f%-14.2f%.2f\r\n", vertical, azimuth, level_db, level_db,
                    level_db);
      text += line;
    }
  }
  return text;
}

// The beam as a.pat and 3 dB stronger as b.pat in `folder`.
void write_beams(const fs::path& folder) {
  std::ofstream(folder / "a.pat", std::ios::binary) << beam_pattern(0);
  std::ofstream(folder / "b.pat", std::ios::binary) << beam_pattern(3);
}

DecodedPng decoded(const fs::path& path) {
  std::optional<DecodedPng> png = decode_png(file_bytes(path.string()));
  EXPECT_TRUE(png) << "no PNG at " << path;
  return png.value_or(DecodedPng{});
}

std::string text_chunk(const DecodedPng& png, const std::string& keyword) {
  for (const auto& [key, text] : png.texts) {
    if (key == keyword) return text;
  }
  return {};
}

// Whether the region of `whole` at column `left`, `width` wide and
// `height` high from the top, holds the first `height` rows of `part`;
// a mismatch names the first pixel that differs.
::testing::AssertionResult holds(const DecodedPng& whole, std::uint32_t left, const std::vector<std::uint8_t>& part,
                                 std::uint32_t width, std::uint32_t height) {
  if (whole.height < height || whole.width < left + width) return ::testing::AssertionFailure() << "too small";
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const int in_whole = whole.pixels[y * whole.width + left + x], in_part = part[y * width + x];
      if (in_whole != in_part) {
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << in_whole << ", not " << in_part;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

bool same_palette(const DecodedPng& one, const DecodedPng& other) {
  return std::equal(one.palette.begin(), one.palette.end(), other.palette.begin(), other.palette.end(),
                    [](png_color a, png_color b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; });
}

// On the voltage scale every level lies where it lies alone: each half is
// its file's own captioned picture, the rows under the shorter caption are
// blank, the differences follow, and each file's report is on standard
// output as its own run printed it.
TEST(CompareRun, EachHalfIsItsFileDrawnAloneAndTheDifferencesAreTheFigures) {
  for (const std::string program : {"kalmur", "kalmur1"}) {
    SCOPED_TRACE(program);
    const fs::path folder = fresh_folder(program + "_compare");
    write_beams(folder);
    const Outcome together = run_program(program, folder, "--compare a.pat b.pat");
    ASSERT_EQ(together.status, 0) << together.err;
    EXPECT_NE(together.err.find("comparison saved to a_vs_b.png"), std::string::npos) << together.err;
    const DecodedPng both = decoded(folder / "a_vs_b.png");
    EXPECT_EQ(both.width, 1280u);
    for (const auto& [file, left] : {std::pair{"a", 0u}, std::pair{"b", 640u}}) {
      const fs::path alone = fresh_folder(program + "_alone");
      write_beams(alone);
      const Outcome own = run_program(program, alone, std::string("--batch --caption ") + file + ".pat");
      ASSERT_EQ(own.status, 0) << own.err;
      const DecodedPng picture = decoded(alone / (std::string(file) + ".png"));
      EXPECT_TRUE(holds(both, left, picture.pixels, picture.width, picture.height)) << file;
      EXPECT_TRUE(same_palette(both, picture));
      EXPECT_NE(together.out.find(own.out.substr(own.out.find("Sorting"))), std::string::npos) << own.out;
    }
    // Hand-worked: the same beam 3 dB stronger.
    const std::string differences = text_chunk(both, "Description");
    for (const std::string line :
         {"A                a.pat\n", "B                b.pat\n", "peak             +3.00 dB\n",
          "front-to-back    0.00 dB\n", "front-to-rear    0.00 dB\n", "-3 dB azimuth    0.00 deg\n",
          "-3 dB elevation  0.00 deg\n", "peak azimuth     0.00 deg\n", "peak in dBi      n/a (neither has one)\n"}) {
      EXPECT_NE(differences.find(line), std::string::npos) << line << "not in:\n" << differences;
    }
    EXPECT_EQ(text_chunk(both, "File A"), "a.pat");
    EXPECT_EQ(text_chunk(both, "File B"), "b.pat");
  }
}

// What a run of the main sequence shows when its picture is drawn.
class PictureKept : public RunNotices {
 public:
  void file_read(const Reading&) override {}
  void failed(ErrorCode, const Place&) override {}
  void picture_drawn(const Screen& screen) override { picture = std::make_unique<Screen>(screen); }
  std::unique_ptr<Screen> picture;
};

std::vector<std::uint8_t> top_of(const Screen& screen) { return {screen.pixels().begin(), screen.pixels().end()}; }

// On a scale against the peak both share the larger one: B, the stronger,
// is its own picture; A is drawn smaller than alone, exactly as a run of
// A against B's peak draws it.
TEST(CompareRun, OnAScaleAgainstThePeakTheWeakerDrawsAgainstTheStrongersPeak) {
  const fs::path folder = fresh_folder("compare_power");
  write_beams(folder);
  const Outcome together = run_program("kalmur", folder, "--compare --scale power a.pat b.pat -o both.png");
  ASSERT_EQ(together.status, 0) << together.err;
  const Outcome own = run_program("kalmur", folder, "--batch --caption --scale power a.pat b.pat");
  ASSERT_EQ(own.status, 0) << own.err;
  const DecodedPng both = decoded(folder / "both.png");
  const DecodedPng b_alone = decoded(folder / "b.png"), a_alone = decoded(folder / "a.png");
  EXPECT_TRUE(holds(both, 640, b_alone.pixels, 640, b_alone.height));
  EXPECT_FALSE(holds(both, 0, a_alone.pixels, 640, 480)) << "A is drawn as if alone";

  HeadlessRun run;
  PictureKept kept;
  const LevelScale power{ScaleKind::Power};
  const int status = run_and_report(run.state, {.pattern_bytes = beam_pattern(0), .break_checking_command = false,
                                                .notices = &kept, .scale = power, .peak_db = 3.0f});
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(kept.picture);
  EXPECT_TRUE(holds(both, 0, top_of(*kept.picture), 640, 480));
  EXPECT_NE(text_chunk(both, "Description").find("power, both against B's peak, 3.00 dB"), std::string::npos)
      << text_chunk(both, "Description");
}

// With --polar both cuts are on one plot, each in its colour: the plot
// fills the left half's top, the differences its right.
TEST(CompareRun, APolarComparisonDrawsBothCutsOnOnePlot) {
  const fs::path folder = fresh_folder("compare_polar");
  write_beams(folder);
  const Outcome together = run_program("kalmur", folder, "--compare --polar az a.pat b.pat -o polar.png");
  ASSERT_EQ(together.status, 0) << together.err;
  const DecodedPng both = decoded(folder / "polar.png");
  ASSERT_EQ(both.width, 1280u);
  int first = 0, second = 0;
  for (std::uint32_t y = 0; y < 480; ++y) {
    for (std::uint32_t x = 0; x < 400; ++x) {  // the plot, left of its column
      first += both.pixels[y * both.width + x] == polar_curve_attribute;
      second += both.pixels[y * both.width + x] == polar_second_curve_attribute;
    }
  }
  EXPECT_GT(first, 100);
  EXPECT_GT(second, 100);
  EXPECT_NE(text_chunk(both, "Description").find("peak             +3.00 dB"), std::string::npos);
}

}  // namespace
}  // namespace kalmur::testing
