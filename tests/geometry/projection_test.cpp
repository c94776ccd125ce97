// Screen columns and rows of point-table values: the scale, the picture
// centre, where each rounding happens, and the narrowing of the row.
#include "geometry/projection.h"

#include <gtest/gtest.h>

#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::error_of;

TEST(Projection, ColumnsAndRowsOfTheWholeRange) {
  Settings settings = make_fixed_settings();
  Int16Arith ints(Overflow::Test);
  struct Case { float v; int column; int row; };
  for (Case c : {Case{0, 270, 160}, {32767, 1230, -560}, {-32767, -690, 880}, {10922, 590, -80},
                 {-10922, -50, 400}, {5461, 430, 40}}) {
    EXPECT_EQ(column_of(settings, c.v), c.column) << c.v;
    EXPECT_EQ(screen_row(settings, c.v), c.row) << c.v;
    EXPECT_EQ(row_of(settings, ints, c.v), c.row) << c.v;
  }
}

// The tilted points of the conversion's worked examples.
TEST(Projection, WorkedPoints) {
  Settings settings = make_fixed_settings();
  Int16Arith ints(Overflow::Test);
  struct Case { float y, z; int column, row; };
  for (Case c : {Case{0, 4221, 270, 67}, {1585, -3315, 316, 233}, {275, 3582, 278, 81},
                 {-275, -3582, 262, 239}, {1852, 1852, 324, 119}}) {
    EXPECT_EQ(column_of(settings, c.y), c.column) << c.y;
    EXPECT_EQ(row_of(settings, ints, c.z), c.row) << c.z;
  }
}

// Just below a half: the column's single-precision store lands on the half
// and rounds to even; the row rounds the unrounded value.
TEST(Projection, ColumnRoundsItsStoredValueRowItsExactValue) {
  Settings settings = make_fixed_settings();
  EXPECT_LT(screen_column(settings, 28381), 1101.5L);
  EXPECT_EQ(column_of(settings, 28381), 1102);
  EXPECT_EQ(column_of(settings, -28381), -562);
  EXPECT_EQ(screen_row(settings, -26919), 751);
}

TEST(Projection, RowBeyond16BitsOverflowsOrWraps) {
  Settings settings = make_fixed_settings();
  const float far_below = -1.0e7f;
  std::int32_t row = screen_row(settings, far_below);
  EXPECT_GT(row, INT16_MAX);
  EXPECT_EQ(error_of([&] { row_of(settings, Int16Arith(Overflow::Test), far_below); }), ErrorCode::Overflow);
  EXPECT_EQ(row_of(settings, Int16Arith(Overflow::Wrap), far_below), static_cast<std::int16_t>(row & 0xFFFF));
}

}  // namespace
}  // namespace kalmur
