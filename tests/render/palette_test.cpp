// The palette after the set-up: yellow level colours, a white scratch
// colour, the start-up colours elsewhere.
#include "render/palette.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kalmur
