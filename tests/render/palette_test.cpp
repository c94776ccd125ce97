// The palette after the set-up: yellow level colours, or a ramp with
// shading, a white scratch colour, the start-up colours elsewhere; and
// the levels each level colour stands for on each scale.
#include "render/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "geometry/conversion.h"
#include "render/patch_geometry.h"
#include "tests/support/test_run.h"

namespace kalmur {
namespace {

TEST(Palette, LevelColoursYellowScratchWhiteTheRestUnchanged) {
  testing::TestRun run;
  set_up_palette(run.screen);
  const auto& palette = run.screen.palette();
  for (int attribute = 0; attribute < 16; ++attribute) {
    Rgb6 expected = startup_palette()[attribute];
    if (attribute == scratch_attribute) expected = {63, 63, 63};
    if (attribute >= first_level_attribute) expected = {63, 63, 0};
    EXPECT_EQ(palette[attribute], expected) << "attribute " << attribute;
  }
  EXPECT_EQ(palette[outline_attribute], (Rgb6{0, 0, 42}));
}

// Relative luminance of a colour, near enough to order the ramp by.
double luminance(const Rgb6& colour) { return 0.2126 * colour.red + 0.7152 * colour.green + 0.0722 * colour.blue; }

TEST(Palette, ShadingGivesTenLevelColoursLighterAndLighterAndLeavesTheRest) {
  testing::TestRun flat, shaded;
  set_up_palette(flat.screen);
  set_up_palette(shaded.screen, Shading::Ramp);
  const auto& palette = shaded.screen.palette();
  for (int attribute = 0; attribute < first_level_attribute; ++attribute) {
    EXPECT_EQ(palette[attribute], flat.screen.palette()[attribute]) << "attribute " << attribute;
  }
  for (int attribute = first_level_attribute; attribute <= last_level_attribute; ++attribute) {
    EXPECT_NE(palette[attribute], palette[background_attribute]) << "attribute " << attribute;
    EXPECT_NE(palette[attribute], palette[outline_attribute]) << "attribute " << attribute;
    if (attribute > first_level_attribute) {
      EXPECT_GT(luminance(palette[attribute]), luminance(palette[attribute - 1])) << "attribute " << attribute;
    }
  }
}

// The whole picture of an example with and without shading: every pixel
// keeps its attribute, only the palette differs.
TEST(Palette, ShadingKeepsTheAttributeOfEveryPixel) {
  std::ifstream file(std::string(KALMUR_SOURCE_DIR) + "/examples/yagi_over_ground.pat", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(bytes.empty());
  for (const Program* program : {&kalmur_program(), &kalmur1_program()}) {
    testing::TestRun flat(*program), shaded(*program);
    run_main_sequence(flat.state, {.pattern_bytes = bytes, .break_checking_command = false});
    run_main_sequence(shaded.state,
                      {.pattern_bytes = bytes, .break_checking_command = false, .shading = Shading::Ramp});
    const auto& pixels = flat.screen.pixels();
    const auto level_pixels = std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t attribute) {
      return attribute >= first_level_attribute && attribute <= last_level_attribute;
    });
    EXPECT_GT(level_pixels, 1000) << "the surface was drawn";
    EXPECT_TRUE(pixels == shaded.screen.pixels()) << program->profile.module_name;
    EXPECT_NE(flat.screen.palette(), shaded.screen.palette()) << program->profile.module_name;
  }
}

// A level in the middle of each band, made into a point on its scale and
// coloured against the peak's radius as a patch is, takes that band's
// attribute.
TEST(LevelBands, EachBandIsWhereTheDrawingPutsItsAttribute) {
  const LevelScale scales[] = {{ScaleKind::Voltage}, {ScaleKind::Power}, {ScaleKind::Arrl},
                               {ScaleKind::Decibel, -30.0f}, {ScaleKind::Decibel, 12.0f}};
  for (const LevelScale& scale : scales) {
    testing::TestRun run;
    run.state.settings = make_settings(View{}, scale);
    const auto bands = level_bands(scale);
    for (int k = 0; k < level_attributes; ++k) {
      const LevelBand band = bands[static_cast<std::size_t>(k)];
      const long double middle_db = std::isinf(band.farthest_db) ? band.nearest_db + 1.0L
                                                                 : (band.nearest_db + band.farthest_db) / 2.0L;
      const std::int16_t radius = convert_and_store(run.state.settings, run.state.ints, run.state.conversion,
                                                    run.state.points, 0, 0, static_cast<float>(-middle_db), 1);
      EXPECT_EQ(level_colour(radius, 5461), first_level_attribute + k)
          << "scale " << static_cast<int>(scale.kind) << ", " << static_cast<double>(middle_db) << " dB down";
    }
  }
}

struct BandCase {
  const char* name;
  LevelScale scale;
  int attribute;
  double nearest_db, farthest_db;
};

// On the voltage scale the lowest colour takes all that is more than 5 dB
// down (q^4 < 0.1 is 10^(-d / 5) < 0.1); the power scale halves every dB;
// db:-30 puts 0.1^(1/4) = 0.5623 at 30 x 0.4377 = 13.13 dB down.
const BandCase band_cases[] = {
    {"voltage lowest", {ScaleKind::Voltage}, 6, 5.0, INFINITY},
    {"voltage highest", {ScaleKind::Voltage}, 15, 0.0, 0.22879},
    {"voltage 10", {ScaleKind::Voltage}, 10, 1.50515, 1.98970},
    {"power lowest", {ScaleKind::Power}, 6, 2.5, INFINITY},
    {"db:-30 lowest", {ScaleKind::Decibel, -30.0f}, 6, 13.12976, INFINITY},
    {"arrl highest", {ScaleKind::Arrl}, 15, 0.0, 0.45206},
};

TEST(LevelBands, HandWorkedBands) {
  for (const BandCase& c : band_cases) {
    const LevelBand band = level_bands(c.scale)[static_cast<std::size_t>(c.attribute - first_level_attribute)];
    EXPECT_NEAR(static_cast<double>(band.nearest_db), c.nearest_db, 1e-4) << c.name;
    if (std::isinf(c.farthest_db)) {
      EXPECT_TRUE(std::isinf(band.farthest_db)) << c.name;
    } else {
      EXPECT_NEAR(static_cast<double>(band.farthest_db), c.farthest_db, 1e-4) << c.name;
    }
  }
}

}  // namespace
}  // namespace kalmur
