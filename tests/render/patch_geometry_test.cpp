// Where a patch goes: selection, corners, box, scratch offset, fill seed,
// level colour and the coordinates of every painting step.
#include "render/patch_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/raster/screen.h"
#include "tests/render/surface_fixture.h"
#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::corners_at;
using testing::error_of;

// Under Overflow::Test, a sum that leaves 16 bits raises an error, which error_of picks up,
// instead of wrapping. Every test below uses these arithmetic rules unless it builds its own.
const Int16Arith tested_ints(Overflow::Test);

// Corners A (300, 100), B (290, 104), C (302, 110), D (292, 114).
const PatchPositions worked_patch = corners_at({{{300, 100}, {290, 104}, {302, 110}, {292, 114}}});

// The box is the corners' extremes in the order left, right, top, bottom: 290, 302, 100, 114. The
// offset moves the box's left column to 2 and its bottom row to 478: 2 − 290 = −288 and 478 − 114
// = 364. The scratch outline goes A, B, D, C, A, so A becomes (12, 464). The seed averages the
// column pairs (295 and 297) and the row pairs (102 and 112) to give (296, 107); adding the offset
// puts it at (8, 471) in the scratch corner.
TEST(PatchLayout, WorkedPatchInKalmur) {
  const PatchLayout layout = lay_out_patch(worked_patch, 20, tested_ints);
  EXPECT_EQ(layout.box, (PatchBox{290, 302, 100, 114}));
  EXPECT_EQ(layout.scratch_offset, (Pixel{-288, 364}));
  EXPECT_EQ(layout.scratch_outline, (std::array<Pixel, 5>{{{12, 464}, {2, 468}, {4, 478}, {14, 474}, {12, 464}}}));
  EXPECT_EQ(layout.scratch_box_top_left, (Pixel{0, 462}));
  EXPECT_EQ(layout.scratch_box_bottom_right, (Pixel{16, 479}));
  EXPECT_EQ(fill_seed(worked_patch), (Pixel{296, 107}));
  EXPECT_EQ(layout.interior_seed, (Pixel{8, 471}));
  EXPECT_EQ(layout.exterior_seed, (Pixel{13, 463}));
  EXPECT_EQ(layout.image_top_left, (Pixel{0, 464}));
  EXPECT_EQ(layout.image_bottom_right, (Pixel{14, 479}));
  EXPECT_EQ(Screen::image_size(15, 16), 132);
  // put_at is the image's top left moved back by the offset and then on by (2, 20): column 0 + 288
  // + 2 = 290, row 464 − 364 + 20 = 120. The picture outline is each corner moved by (2, 20), so A
  // lands at (302, 120).
  EXPECT_EQ(layout.put_at, (Pixel{290, 120}));
  EXPECT_EQ(layout.picture_outline,
            (std::array<Pixel, 5>{{{302, 120}, {292, 124}, {294, 134}, {304, 130}, {302, 120}}}));
}

// Raising the picture row offset from 20 to 30 leaves the scratch steps as they were and lowers
// only put_at and the picture outline, by 10 rows.
TEST(PatchLayout, Kalmur1MovesOnlyThePictureSteps) {
  const PatchLayout kalmur = lay_out_patch(worked_patch, 20, tested_ints);
  const PatchLayout kalmur1 = lay_out_patch(worked_patch, 30, tested_ints);
  EXPECT_EQ(kalmur1.scratch_outline, kalmur.scratch_outline);
  EXPECT_EQ(kalmur1.interior_seed, kalmur.interior_seed);
  EXPECT_EQ(kalmur1.image_top_left, kalmur.image_top_left);
  EXPECT_EQ(kalmur1.put_at, (Pixel{290, 130}));
  EXPECT_EQ(kalmur1.picture_outline,
            (std::array<Pixel, 5>{{{302, 130}, {292, 134}, {294, 144}, {304, 140}, {302, 130}}}));
}

// The outlines of corners near the ends of 16 bits, under both overflow
// rules: each corner shifted on its own, the sum tested or wrapped, gives
// the same outlines, or the same failure.
TEST(PatchLayout, OutlinesShiftEveryCornerUnderTheOverflowRule) {
  // The seed is fixed so that a failing set of corners comes back on every run.
  std::mt19937 random(1613);
  std::uniform_int_distribution<int> near_end(-40, 40), which(0, 2);
  // A third of the coordinates land within 40 of 32767, a third within 40 of −32768, and a third
  // between −360 and 360 in steps of 9. This way, sums both overflow and stay in range.
  const auto value = [&] {
    const int end = which(random);
    return static_cast<std::int16_t>(end == 0 ? 32767 - std::abs(near_end(random))
                                              : end == 1 ? -32768 + std::abs(near_end(random)) : near_end(random) * 9);
  };
  for (Overflow rule : {Overflow::Test, Overflow::Wrap}) {
    const Int16Arith ints(rule);
    for (int trial = 0; trial < 400; ++trial) {
      std::array<Pixel, 4> pixels{};
      for (Pixel& pixel : pixels) pixel = {value(), value()};
      const PatchPositions corners = corners_at(pixels);
      std::array<Pixel, 5> scratch{}, picture{};
      // The reference result: one offset from the box, then each corner shifted on its own, in the
      // same A, B, D, C, A order, using the same arithmetic rules.
      const auto by_corner = [&] {
        const Pixel offset = scratch_offset(patch_box(corners), ints);
        constexpr std::array<int, 5> order{0, 1, 3, 2, 0};
        for (std::size_t k = 0; k < order.size(); ++k) {
          const CornerPosition& corner = corners[order[k]];
          scratch[k] = {ints.add(corner.column, offset.column), ints.add(corner.row, offset.row)};
          picture[k] = {ints.add(corner.column, 2), ints.add(corner.row, 20)};
        }
      };
      PatchLayout layout{};
      // error_of runs the call and gives back the error it raised, or nothing when it ran through.
      // Under the test rule the layout must therefore fail exactly when some single-corner sum
      // would fail.
      const auto error = error_of([&] { layout = lay_out_patch(corners, 20, ints); });
      const auto expected_error = error_of(by_corner);
      ASSERT_EQ(error, expected_error) << ::testing::PrintToString(pixels);
      if (error) continue;
      EXPECT_EQ(layout.scratch_outline, scratch) << ::testing::PrintToString(pixels);
      EXPECT_EQ(layout.picture_outline, picture) << ::testing::PrintToString(pixels);
      // A layout that says none of its sums wrapped has its picture outline
      // where the put moves the scratch outline; every tested one says so.
      EXPECT_TRUE(layout.sums_exact || rule == Overflow::Wrap);
      if (!layout.sums_exact) continue;
      // The move the put makes from the scratch image to the picture. For the worked patch it is
      // (290 − 0, 120 − 464) = (290, −344), which takes the scratch A at (12, 464) to the picture
      // A at (302, 120).
      const int put_columns = layout.put_at.column - layout.image_top_left.column;
      const int put_rows = layout.put_at.row - layout.image_top_left.row;
      for (std::size_t k = 0; k < scratch.size(); ++k) {
        EXPECT_EQ(picture[k].column, scratch[k].column + put_columns) << ::testing::PrintToString(pixels);
        EXPECT_EQ(picture[k].row, scratch[k].row + put_rows) << ::testing::PrintToString(pixels);
      }
    }
  }
}

// A patch moved by whole pixels keeps its place in the scratch corner and
// moves its picture steps with it, as long as every sum stays within 16
// bits: moved to the edges of what is worked out without testing the
// sums, and past them, the layout stays the worked patch's; a patch as
// wide as 16 bits fails under the test and wraps under the other rule.
TEST(PatchLayout, MovedPatchKeepsItsScratchStepsNearAndPastTheUntestedEdges) {
  // Each case moves the worked patch's corners by whole columns and rows and sets its own picture
  // row offset, so that the sums land near or past the 16-bit ends.
  struct Case {
    int columns, rows, picture_row_offset;
  };
  const PatchLayout worked = lay_out_patch(worked_patch, 20, tested_ints);
  for (const Case& c : {Case{15700, 15890, 20}, Case{15705, 15900, 20}, Case{-16290, -16100, 16000},
                        Case{-16290, -16110, 16050}, Case{10, -200, -16000}, Case{10, -200, -16001},
                        Case{-32000, 32600, -32700}}) {
    std::array<Pixel, 4> pixels{{{300, 100}, {290, 104}, {302, 110}, {292, 114}}};
    for (Pixel& pixel : pixels) {
      pixel = {static_cast<std::int16_t>(pixel.column + c.columns), static_cast<std::int16_t>(pixel.row + c.rows)};
    }
    // The picture moves by the patch's rows plus the change of offset from the worked 20. For the
    // case (10, −200, −16000) that is −200 − 16000 − 20 = −16220, which puts put_at at row 120 −
    // 16220 = −16100.
    const int picture_rows = c.rows + c.picture_row_offset - 20;
    const PatchLayout moved = lay_out_patch(corners_at(pixels), c.picture_row_offset, tested_ints);
    EXPECT_EQ(moved.scratch_outline, worked.scratch_outline) << c.columns << " " << c.rows;
    EXPECT_EQ(moved.scratch_box_top_left, worked.scratch_box_top_left) << c.columns << " " << c.rows;
    EXPECT_EQ(moved.scratch_box_bottom_right, worked.scratch_box_bottom_right) << c.columns << " " << c.rows;
    EXPECT_EQ(moved.interior_seed, worked.interior_seed) << c.columns << " " << c.rows;
    EXPECT_EQ(moved.exterior_seed, worked.exterior_seed) << c.columns << " " << c.rows;
    EXPECT_EQ(moved.image_top_left, worked.image_top_left) << c.columns << " " << c.rows;
    EXPECT_EQ(moved.image_bottom_right, worked.image_bottom_right) << c.columns << " " << c.rows;
    EXPECT_EQ(moved.put_at, (Pixel{static_cast<std::int16_t>(worked.put_at.column + c.columns),
                                   static_cast<std::int16_t>(worked.put_at.row + picture_rows)}));
    for (std::size_t k = 0; k < worked.picture_outline.size(); ++k) {
      EXPECT_EQ(moved.picture_outline[k],
                (Pixel{static_cast<std::int16_t>(worked.picture_outline[k].column + c.columns),
                       static_cast<std::int16_t>(worked.picture_outline[k].row + picture_rows)}));
    }
  }
  // The columns ±16390 span 32780 pixels, which is more than a 16-bit sum can hold. The test rule
  // makes this an error.
  const auto wide = corners_at({{{16390, 0}, {-16390, 0}, {16390, 10}, {-16390, 10}}});
  EXPECT_TRUE(error_of([&] { lay_out_patch(wide, 20, tested_ints); }));
  const PatchLayout wrapped = lay_out_patch(wide, 20, Int16Arith(Overflow::Wrap));
  // Under Wrap the right edge is the wrapped sum. The cast to int16 takes 32784 modulo 2^16,
  // giving −32752.
  EXPECT_EQ(wrapped.scratch_box_bottom_right.column, static_cast<std::int16_t>(2 + 16390 + 16390 + 2));
  // A is shifted by the wrapped column offset 2 + 16390. Its row gets 478 − 10, because the box's
  // bottom row is 10.
  EXPECT_EQ(wrapped.scratch_outline[0], (Pixel{static_cast<std::int16_t>(2 + 16390 + 16390), 468}));
}

// With all four corners on one pixel, the outline collapses to (2, 478). The box reaches two
// pixels left, right and up from it, but only to row 479 below.
TEST(PatchLayout, OnePixelPatch) {
  const PatchLayout layout = lay_out_patch(corners_at({{{300, 100}, {300, 100}, {300, 100}, {300, 100}}}), 20,
                                           tested_ints);
  EXPECT_EQ(layout.scratch_outline[0], (Pixel{2, 478}));
  EXPECT_EQ(layout.interior_seed, (Pixel{2, 478}));  // on the outline: nothing is filled
  EXPECT_EQ(layout.scratch_box_top_left, (Pixel{0, 476}));
  EXPECT_EQ(layout.scratch_box_bottom_right, (Pixel{4, 479}));
  EXPECT_EQ(layout.exterior_seed, (Pixel{1, 477}));
  EXPECT_EQ(layout.image_bottom_right, (Pixel{2, 479}));
}

// In the first case the row pairs 0.5 and 2.5 round, halves to even, to 0 and 2, which averages to
// 1. The columns are averaged only once: 1.5 and 3.5 give 2.5, which rounds to 2. In the last case
// the columns −2.5 and −0.5 give −1.5, which rounds to −2.
TEST(FillSeed, RoundsEachRowPairFirstAndTheColumnsOnce) {
  struct Case { std::array<Pixel, 4> corners; Pixel seed; };
  const Case cases[] = {
      {{{{0, 0}, {0, 1}, {0, 2}, {0, 3}}}, {0, 1}},  // the plain average 1.5 would give 2
      {{{{0, 1}, {0, 2}, {0, 3}, {0, 4}}}, {0, 3}},  // pairs 2 and 4; the plain average 2.5 gives 2
      {{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, {2, 0}},
      {{{{1, 0}, {2, 0}, {3, 0}, {4, 0}}}, {2, 0}},  // 2.5, halves to even
      {{{{-3, -3}, {-2, -2}, {-1, -1}, {0, 0}}}, {-2, -1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fill_seed(corners_at(c.corners)), c.seed) << ::testing::PrintToString(c.corners);
  }
}

// The seed the long way, in long double with single-precision column pairs.
Pixel fill_seed_in_reals(const PatchPositions& corners) {
  const auto& [a, b, c, d] = corners;
  float first_column_pair = to_single(a.column / 2.0L + b.column / 2.0L);
  float second_column_pair = to_single(c.column / 2.0L + d.column / 2.0L);
  std::int32_t first_row_pair = round_to_int32(a.row / 2.0L + b.row / 2.0L);
  std::int32_t second_row_pair = round_to_int32(c.row / 2.0L + d.row / 2.0L);
  return {round_to_int16(first_column_pair / 2.0L + second_column_pair / 2.0L),
          round_to_int16(first_row_pair / 2.0L + second_row_pair / 2.0L)};
}

TEST(FillSeed, SameAsInRealsForCornersNearAndFarApart) {
  std::mt19937 random(17);
  for (int trial = 0; trial < 200000; ++trial) {
    // Every third trial spreads the corners over the whole 16-bit range. The others keep them
    // within 600 or within 3 of a random centre. The bounds at 713 hold the range to int16.
    const int spread = trial % 3 == 0 ? 32767 : trial % 3 == 1 ? 600 : 3;
    const int centre = trial % 3 == 0 ? 0 : std::uniform_int_distribution<int>(-32000, 32000)(random);
    std::uniform_int_distribution<int> near(std::max(-32768, centre - spread), std::min(32767, centre + spread));
    std::array<Pixel, 4> pixels{};
    for (Pixel& pixel : pixels) pixel = {static_cast<std::int16_t>(near(random)), static_cast<std::int16_t>(near(random))};
    const PatchPositions corners = corners_at(pixels);
    ASSERT_EQ(fill_seed(corners), fill_seed_in_reals(corners)) << ::testing::PrintToString(pixels);
  }
}

TEST(LevelColour, TenPowersOfTheRadiusRatio) {
  struct Case { std::int16_t radius; std::int16_t colour; };
  // Against the largest radius 5461, 0.1^(1/4) × 5461 ≈ 3070.95, so 3070 stays at 6 and 3071
  // reaches 7. For 4000, q^4 ≈ 0.288 gives 8. A radius equal to the largest gives 10 + 6 = 16.
  for (Case c : {Case{0, 6}, {3070, 6}, {3071, 7}, {4000, 8}, {5460, 15}, {5461, 16}}) {
    EXPECT_EQ(level_colour(c.radius, 5461), c.colour) << c.radius;
  }
  EXPECT_EQ(level_colour(32767, 32767), 16);
}

// The colour is floor(10 q^4) + 6 with q^4 as powl gives it, though it is
// worked out as a square of a square: every radius up to the largest, for
// largest radii of every size.
TEST(LevelColour, SameAsWithPowlForEveryRadius) {
  // The list runs from tiny largest radii to the 16-bit limit. Every radius up to each one is
  // checked against floor(10 q^4) + 6, with q^4 worked out by pow in long double.
  for (int largest : {1, 2, 3, 7, 10, 99, 1000, 4097, 5461, 9999, 12345, 30000, 32766, 32767}) {
    for (int radius = 0; radius <= largest; ++radius) {
      const long double q = static_cast<long double>(radius) / largest;
      const long double expected = std::floor(10.0L * std::pow(q, 4.0L)) + 6.0L;
      ASSERT_EQ(level_colour(static_cast<std::int16_t>(radius), static_cast<std::int16_t>(largest)), expected)
          << radius << " of " << largest;
    }
  }
}

TEST(LevelColour, NoneWhenEveryRadiusIsZero) {
  // With a largest radius of zero there is no ratio, and the call fails with an overflow instead
  // of giving a colour.
  EXPECT_EQ(error_of([] { level_colour(0, 0); }), ErrorCode::Overflow);
}

TEST(PatchSelection, FirstRowAndFirstPointsOfRowsCloseNoPatch) {
  struct Case { std::int16_t point; bool closes; };
  // The points are numbered from 1 in rows of 37. Nothing up to 38 closes a patch, and neither
  // does the first point of any later row, one more than a multiple of 37: 75, 112 and 14986.
  // Every other point from 39 on closes one.
  const Case cases[] = {{0, false},  {1, false},   {2, false},  {37, false}, {38, false},
                        {39, true},  {74, true},   {75, false}, {76, true},  {112, false},
                        {14985, true}, {14986, false}, {15000, true}};
  for (Case c : cases) EXPECT_EQ(closes_patch(c.point, 37, tested_ints), c.closes) << c.point;
}

TEST(PatchSelection, CornersAreThePointTheRowBeforeAndTheRowBack) {
  // For point 76: a is the point itself, b is the one before it, and c and d are the two points
  // one row of 37 back, 39 and 38.
  const PatchCorners corners = corners_of(76, 37, tested_ints);
  EXPECT_EQ(corners.a, 76);
  EXPECT_EQ(corners.b, 75);
  EXPECT_EQ(corners.c, 39);
  EXPECT_EQ(corners.d, 38);
}

TEST(CornerPosition, RoundsTheProjectedColumnAndRow) {
  const Settings settings = make_fixed_settings();
  // Under the surface fixture's fixed settings, these arguments give column 324 and row 119 once
  // the projection is rounded.
  const CornerPosition corner = corner_position(settings, tested_ints, 1852, 1852);
  EXPECT_EQ(corner.column, 324);
  EXPECT_EQ(corner.row, 119);
}

}  // namespace
}  // namespace kalmur
