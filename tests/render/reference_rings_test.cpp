// The reference rings: how many rings, points and spoke samples the
// single-precision loops make, and that only the background is dotted.
#include "render/reference_rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/projection.h"
#include "render/palette.h"
#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::TestRun;

// Counts the units of work and frames the drawing tells.
struct CountedProgress : Progress {
  std::vector<std::int64_t> units;
  long checks = 0;
  int frames = 0;
  void unit(std::int64_t count) override { units.push_back(count); }
  void check() override { ++checks; }
  void show_count(std::int16_t) override {}
  void frame() override { ++frames; }
};

// 120 rings of 1440 points, a spoke of 100 samples at every 60th point:
// each ring is a unit of work numbered from 0, each ring point and spoke
// sample a place where a break request is looked for, each ring a frame.
TEST(ReferenceRings, LoopsMakeTheirExactNumberOfPasses) {
  TestRun run;
  CountedProgress progress;
  RingTables rings;
  dot_reference_rings(run.screen, rings, run.state.settings, run.state.ints, 0, progress);
  ASSERT_EQ(progress.units.size(), 120u);
  for (std::size_t ring = 0; ring < progress.units.size(); ++ring) EXPECT_EQ(progress.units[ring], ring);
  EXPECT_EQ(progress.checks, 120L * 1440 + 120L * 24 * 100);
  EXPECT_EQ(progress.frames, 120);
}

// The ring tables keep the last ring (K = 2.975002): every point of it as
// the formulas give it when worked out afresh at that point's angle, so a
// cosine or sine taken once for all rings must not differ in a single bit.
TEST(ReferenceRings, LastRingHoldsEveryPointExactly) {
  TestRun run;
  Unwatched unwatched;
  RingTables rings;
  dot_reference_rings(run.screen, rings, run.state.settings, run.state.ints, 0, unwatched);
  const Settings& settings = run.state.settings;
  const long double distance = std::pow(static_cast<long double>(2.97500229f), 3.0L);
  const long double scaled = static_cast<long double>(to_single(distance)) * settings.full_scale;
  float angle = 0.0f;
  for (int i = 1; i <= 1440; ++i) {
    const long double turned = static_cast<long double>(angle) + settings.azimuth_offset;
    const float x = to_single(scaled * std::cos(turned));
    ASSERT_EQ(rings.x[i], x) << "point " << i;
    ASSERT_EQ(rings.y[i], to_single(scaled * std::sin(turned))) << "point " << i;
    ASSERT_EQ(rings.z[i], round_to_int32(x * std::sin(static_cast<long double>(settings.tilt_angle))))
        << "point " << i;
    angle = to_single(angle + static_cast<long double>(to_single(settings.pi / 720.0L)));
  }
}

// The rings as the formulas give them, every ring point and every spoke
// sample worked out afresh and dotted where the background shows.
void draw_rings_the_long_way(const Settings& settings, Screen& screen) {
  const Int16Arith ints(Overflow::Test);
  // Spoke samples are real positions: the dot goes to the nearest pixel.
  const auto dot = [&screen](long double real_column, long double real_row) {
    const int column = round_to_int16(real_column), row = round_to_int16(real_row);
    if (screen.read_pixel(column, row) == 0) screen.set_pixel(column, row, outline_attribute);
  };
  const float angle_step = to_single(settings.pi / 720.0L), angle_end = to_single(2.0L * settings.pi);
  for (float k = 0.0f; k <= settings.zoom_factor; k = to_single(k + static_cast<long double>(0.025f))) {
    const long double distance = to_single(std::pow(static_cast<long double>(k), 3.0L)) * settings.full_scale;
    int i = 1;
    for (float angle = 0.0f; angle <= angle_end; angle = to_single(angle + static_cast<long double>(angle_step))) {
      const long double turned = static_cast<long double>(angle) + settings.azimuth_offset;
      const float x = to_single(distance * std::cos(turned)), y = to_single(distance * std::sin(turned));
      const std::int32_t z = round_to_int32(x * std::sin(static_cast<long double>(settings.tilt_angle)));
      const int column = column_of(settings, y), row = row_of(settings, ints, static_cast<float>(z));
      dot(column, row);
      if (i++ % 60 != 0) continue;
      const int centre_column = column_of(settings, 0.0f), centre_row = row_of(settings, ints, 0.0f);
      for (float t = 0.0f; t <= 0.99f; t = to_single(t + static_cast<long double>(0.01f))) {
        dot(to_single(centre_column + (column - centre_column) * static_cast<long double>(t)),
            to_single(centre_row + (row - centre_row) * static_cast<long double>(t)));
      }
    }
  }
}

// Around a surface and on a bare screen, the drawing sets exactly the
// pixels that the formulas give, though it takes each cosine once for all
// rings, does not project the ring points it knows to be off the screen
// and stops working out a spoke's samples once the spoke has left it.
TEST(ReferenceRings, SetTheSamePixelsAsTheFormulas) {
  for (bool with_surface : {false, true}) {
    TestRun run;
    Screen expected;
    if (with_surface) {
      for (Screen* screen : {&run.screen, &expected}) screen->filled_box(150, 90, 420, 260, 14);
    }
    draw_rings_of(run.state);
    draw_rings_the_long_way(run.state.settings, expected);
    int differing = 0;
    for (std::size_t p = 0; p < expected.pixels().size(); ++p) {
      differing += run.screen.pixels()[p] != expected.pixels()[p];
    }
    EXPECT_EQ(differing, 0) << (with_surface ? "with" : "without") << " a surface";
  }
}

TEST(ReferenceRings, DotOnlyPixelsShowingTheBackground) {
  TestRun run;
  run.screen.filled_box(0, 0, Screen::width - 1, Screen::height - 1, 2);
  run.screen.set_pixel(270, 160, 0);  // the centre: ring 0 and the start of every spoke
  run.screen.set_pixel(270, 167, 0);  // the lowest point of ring 10
  run.screen.set_pixel(10, 10, 0);    // far from every ring and spoke
  draw_rings_of(run.state);
  int changed = 0;
  for (std::uint8_t pixel : run.screen.pixels()) changed += pixel != 2;
  EXPECT_EQ(run.screen.read_pixel(270, 160), outline_attribute);
  EXPECT_EQ(run.screen.read_pixel(270, 167), outline_attribute);
  EXPECT_EQ(run.screen.read_pixel(10, 10), 0);
  EXPECT_EQ(changed, 3);
}

TEST(ReferenceRings, RingsAroundThePictureCentreInTheOutlineColour) {
  TestRun run;
  draw_rings_of(run.state);
  int dots = 0;
  for (std::uint8_t pixel : run.screen.pixels()) {
    EXPECT_TRUE(pixel == 0 || pixel == outline_attribute);
    dots += pixel == outline_attribute;
  }
  EXPECT_GT(dots, 10000);
  EXPECT_EQ(run.screen.read_pixel(270, 160), outline_attribute);
  // The lowest point of ring 10 (R = 0.25^3) lies 456.8 R rows below the centre.
  EXPECT_EQ(run.screen.read_pixel(270, 167), outline_attribute);
}

}  // namespace
}  // namespace kalmur
