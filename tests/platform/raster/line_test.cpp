// Lines: the exact pixels of the stepping rule in every direction, the
// shift and reversal invariants the patch outlines rely on, clipping, and
// drawing on from the last point referenced, and outlines traced once and
// laid anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>

#include "platform/raster/line_walk.h"
#include "platform/raster/screen.h"
#include "tests/platform/raster/screen_picture.h"

namespace kalmur {
namespace {

using testing::Picture;
using testing::region;
using testing::set_pixels_outside;

using PixelSet = std::set<std::pair<std::int64_t, std::int64_t>>;

// Gathers the x,y of each nonzero pixel, reading the row-major buffer as x = i % width and y = i /
// width, so that screens can be compared as sets and shifted.
PixelSet set_pixels(const Screen& screen) {
  PixelSet pixels;
  const auto& all = screen.pixels();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] != 0) pixels.insert({static_cast<std::int64_t>(i % Screen::width), static_cast<std::int64_t>(i / Screen::width)});
  }
  return pixels;
}

// The stepping rule walked pixel by pixel over the whole line, on and off
// the screen, keeping the pixels that land on it.
PixelSet reference_line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  // Walking always from the left end makes a line and its reversal yield the same pixels.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  std::int64_t dx = x2 - x1, dy = std::abs(y2 - y1), y_step = y2 < y1 ? -1 : 1;
  // A 45-degree line, dx equal to dy, steps along x; major counts the steps and minor the
  // sidesteps.
  bool along_x = dx >= dy;
  std::int64_t major = along_x ? dx : dy, minor = along_x ? dy : dx;
  // The term starts at 4 * minor - major and a sidestep is taken whenever it is not negative. For
  // 0,0 to 4,1: major 4, minor 1, term 0, so the first step already moves down; the term drops to
  // -12 and climbs by 4 each step, reaching 0 only after the last pixel, giving (0,0) then (1,1)
  // to (4,1), the first case below.
  std::int64_t term = 4 * minor - major, x = x1, y = y1;
  PixelSet pixels;
  for (std::int64_t k = 0; k <= major; ++k) {
    // Every point of the whole line is walked but only on-screen ones are kept, which is what a
    // clipped draw must reproduce.
    if (x >= 0 && x < Screen::width && y >= 0 && y < Screen::height) pixels.insert({x, y});
    bool minor_step = term >= 0;
    term += minor_step ? 4 * (minor - major) : 4 * minor;
    x += along_x ? 1 : (minor_step ? 1 : 0);
    y += along_x ? (minor_step ? y_step : 0) : y_step;
  }
  return pixels;
}

TEST(ScreenLine, SetsTheSteppingRulePixelsInEveryDirection) {
  // Each line is drawn both ways at (10, 10); the picture is its bounding box.
  struct Case { int x1, y1, x2, y2; Picture expected; };
  const Case cases[] = {
      {0, 0, 4, 1, {"#....", ".####"}},
      {0, 1, 4, 0, {".####", "#...."}},
      {0, 0, 1, 4, {"#.", ".#", ".#", ".#", ".#"}},
      {0, 4, 1, 0, {".#", ".#", ".#", ".#", "#."}},
      {0, 0, 5, 2, {"#.....", ".###..", "....##"}},
      {0, 2, 5, 0, {"....##", ".###..", "#....."}},
      {0, 0, 2, 5, {"#..", ".#.", ".#.", ".#.", "..#", "..#"}},
      {0, 0, 3, 2, {"#...", ".#..", "..##"}},
      {0, 0, 7, 3, {"#.......", ".##.....", "...###..", "......##"}},
      {0, 0, 3, 3, {"#...", ".#..", "..#.", "...#"}},
      {0, 3, 3, 0, {"...#", "..#.", ".#..", "#..."}},
      {0, 0, 3, 0, {"####"}},
      {0, 0, 0, 3, {"#", "#", "#", "#"}},
      {0, 0, 0, 0, {"#"}},
  };
  for (const Case& c : cases) {
    int w = static_cast<int>(c.expected[0].size()), h = static_cast<int>(c.expected.size());
    // Drawing each case in both directions checks that the end given first makes no difference.
    for (bool reversed : {false, true}) {
      Screen screen;
      if (reversed) screen.line(10 + c.x2, 10 + c.y2, 10 + c.x1, 10 + c.y1, 1);
      else screen.line(10 + c.x1, 10 + c.y1, 10 + c.x2, 10 + c.y2, 1);
      SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2
                                        << (reversed ? " reversed" : ""));
      EXPECT_EQ(region(screen, 10, 10, w, h), c.expected);
      EXPECT_EQ(set_pixels_outside(screen, 10, 10, w, h), 0);
    }
  }
}

TEST(ScreenLine, ShiftedOrReversedLinesSetTheSamePixels) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> position(0, 199), shift(0, 400);
  Screen screen;
  for (int trial = 0; trial < 300; ++trial) {
    int x1 = position(random), y1 = position(random), x2 = position(random), y2 = position(random);
    // The shifted ends stay on the screen: x at most 199 + 400 = 599 and y at most 199 + 269 =
    // 468, so no clipping alters the shifted set.
    int dx = shift(random), dy = shift(random) % 270;
    screen.clear();
    screen.line(x1, y1, x2, y2, 3);
    PixelSet forward = set_pixels(screen);
    screen.clear();
    screen.line(x2, y2, x1, y1, 3);
    EXPECT_EQ(set_pixels(screen), forward) << x1 << "," << y1 << " - " << x2 << "," << y2;
    screen.clear();
    screen.line(x1 + dx, y1 + dy, x2 + dx, y2 + dy, 3);
    PixelSet shifted;
    for (auto [x, y] : forward) shifted.insert({x + dx, y + dy});
    EXPECT_EQ(set_pixels(screen), shifted) << x1 << "," << y1 << " - " << x2 << "," << y2 << " by " << dx << "," << dy;
  }
}

// Every line from one point to the points of a square around it, both
// ways: the stretches a row walk hands over are the pixels of the stepping
// rule, each row once, no stretch empty.
TEST(LineWalk, ByRowsSetsTheLinesPixels) {
  // A 141 x 141 square of end points around the centre, the centre itself included, so
  // zero-length, horizontal, vertical and diagonal lines are all walked.
  constexpr int centre_x = 80, centre_y = 80, reach = 70;
  for (int x2 = centre_x - reach; x2 <= centre_x + reach; ++x2) {
    for (int y2 = centre_y - reach; y2 <= centre_y + reach; ++y2) {
      const PixelSet drawn = reference_line(centre_x, centre_y, x2, y2);
      for (bool reversed : {false, true}) {
        PixelSet walked;
        std::set<int> rows;
        bool stretches_well_formed = true;
        const auto visit = [&](int y, int first, int last) {
          // A stretch is well formed when first is not past last and its row has not been handed
          // over before; a repeated row makes the insert's second false.
          stretches_well_formed = stretches_well_formed && first <= last && rows.insert(y).second;
          for (int x = first; x <= last; ++x) walked.insert({x, y});
        };
        if (reversed) {
          walk_line_by_rows(x2, y2, centre_x, centre_y, visit);
        } else {
          walk_line_by_rows(centre_x, centre_y, x2, y2, visit);
        }
        ASSERT_TRUE(stretches_well_formed) << x2 << "," << y2 << (reversed ? " reversed" : "");
        ASSERT_EQ(walked, drawn) << x2 << "," << y2 << (reversed ? " reversed" : "");
      }
    }
  }
}

TEST(ScreenLine, ClipsWithoutChangingTheRasterisation) {
  struct Case { int x1, y1, x2, y2; };
  // Ends at the extremes of a 16-bit range exercise clipping far from the screen; the reference
  // walks such lines pixel by pixel, up to 65536 points each.
  std::vector<Case> cases = {
      {-32768, -32768, 32767, 32767}, {-32768, 240, 32767, 241}, {320, -32768, 321, 32767},
      {32767, -32768, -32768, 32767}, {-5, -3, 700, 490},         {639, 479, 32767, 32000},
      {-1, -1, -1, 300},              {-100, 0, 739, 0},          {10, 10, -32768, 11},
  };
  std::mt19937 random(11);
  std::uniform_int_distribution<int> near(-60, 700), anywhere(-32768, 32767);
  for (int trial = 0; trial < 200; ++trial) {
    // Each trial adds one line with a near end and a far one, and one with both ends near the
    // screen.
    cases.push_back({near(random), near(random), anywhere(random), anywhere(random)});
    cases.push_back({near(random), near(random), near(random), near(random)});
  }
  Screen screen;
  for (const Case& c : cases) {
    screen.clear();
    screen.line(c.x1, c.y1, c.x2, c.y2, 5);
    EXPECT_EQ(set_pixels(screen), reference_line(c.x1, c.y1, c.x2, c.y2))
        << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST(ScreenLine, LineToDrawsOnFromTheLastEndPoint) {
  Screen screen;
  // The first line ends at 0,0, so line_to(0, 3) draws column 0 from there in 4, over the 2 at
  // 0,0, and the next one draws the bottom row in 6, over the 4 at 0,3 and the 2 at 3,3.
  screen.line(3, 3, 0, 0, 2);
  screen.line_to(0, 3, 4);
  screen.line_to(3, 3, 6);
  EXPECT_EQ(region(screen, 0, 0, 4, 4), (Picture{"4...", "42..", "4.2.", "6666"}));
}

// Random closed outlines of four corners, small and screen-wide, traced
// once and set at a second place by whole pixels: the same pixels as the
// lines drawn there one after another.
TEST(ScreenLine, TracedOutlineSetsTheLinesPixelsWhereverItIsLaid) {
  std::mt19937 random(1212);
  std::uniform_int_distribution<int> column(0, Screen::width - 1), row(0, Screen::height - 1), reach(0, 1);
  Screen::PixelPath path;
  for (int trial = 0; trial < 300; ++trial) {
    const int spread = reach(random) == 0 ? 15 : 700;
    std::uniform_int_distribution<int> offset(-spread, spread);
    // Five points, the last repeating the first, close the four-cornered outline.
    std::array<int, 10> corners{};
    corners[0] = column(random);
    corners[1] = row(random);
    for (std::size_t k = 2; k < 8; k += 2) {
      // Corners are clamped onto the screen, since an outline with a corner off it is not traced.
      corners[k] = std::clamp(corners[0] + offset(random), 0, Screen::width - 1);
      corners[k + 1] = std::clamp(corners[1] + offset(random), 0, Screen::height - 1);
    }
    corners[8] = corners[0];
    corners[9] = corners[1];
    ASSERT_TRUE(Screen::trace_outline(corners, path));
    // Laid again so that the outline's box just fits the screen.
    const auto [left, right] = std::minmax({corners[0], corners[2], corners[4], corners[6]});
    const auto [top, bottom] = std::minmax({corners[1], corners[3], corners[5], corners[7]});
    // The shift runs from -left to width - 1 - right, so the moved box stays whole on the screen
    // and no line is clipped.
    const int shift_x = std::uniform_int_distribution<int>(-left, Screen::width - 1 - right)(random);
    const int shift_y = std::uniform_int_distribution<int>(-top, Screen::height - 1 - bottom)(random);
    Screen traced, drawn;
    // The traced path is laid from the moved first corner only, while the drawn lines take every
    // moved corner in turn.
    traced.draw_path(corners[0] + shift_x, corners[1] + shift_y, path, 5);
    drawn.line(corners[0] + shift_x, corners[1] + shift_y, corners[2] + shift_x, corners[3] + shift_y, 5);
    for (std::size_t k = 4; k < corners.size(); k += 2) drawn.line_to(corners[k] + shift_x, corners[k + 1] + shift_y, 5);
    ASSERT_TRUE(traced.pixels() == drawn.pixels()) << ::testing::PrintToString(corners);
  }
}

TEST(ScreenLine, OutlineWithACornerOffTheScreenIsNotTraced) {
  // The path starts with entries so that the check shows a failed trace empties it.
  Screen::PixelPath path{1, 2, 3};
  for (std::array<int, 6> corners : {std::array<int, 6>{10, 10, 640, 10, 10, 10}, {10, 10, 20, -1, 10, 10},
                                     {-1, 0, 20, 20, -1, 0}, {10, 10, 20, 480, 10, 10}}) {
    EXPECT_FALSE(Screen::trace_outline(corners, path)) << ::testing::PrintToString(corners);
    EXPECT_TRUE(path.empty());
  }
}

// Every short line's rows looked up, laid from its left end: the pixels of
// the stepping rule drawn either way, no row left out, nothing past the
// last.
template <int row_bits>
void expect_short_line_rows_hold_the_lines_pixels() {
  using Rows = ShortLineRows<row_bits>;
  constexpr int x1 = 20, y1 = 20;
  // Every dx from 0 to column_reach and every dy within row_reach either way is looked up; dx is
  // never negative, so x1 is the left end.
  for (int dx = 0; dx <= Rows::column_reach; ++dx) {
    for (int dy = -Rows::row_reach; dy <= Rows::row_reach; ++dy) {
      ASSERT_TRUE(Rows::holds(dx, dy));
      const std::uint64_t rows = short_line_rows<row_bits>(dx, dy);
      // One row per unit of dy: dy = -3 gives four rows, laid upward from y1 because dy is
      // negative.
      const int row_count = (dy < 0 ? -dy : dy) + 1;
      PixelSet looked_up;
      for (int r = 0; r < row_count; ++r) {
        // Row r sits in the bits from row_bits * r up, each set bit c marking column x1 + c.
        const std::uint64_t columns = (rows >> (row_bits * r)) & Rows::row_mask;
        EXPECT_NE(columns, 0u) << row_bits << ": " << dx << "," << dy << " row " << r;
        for (int c = 0; c < row_bits; ++c) {
          if ((columns >> c) & 1) looked_up.insert({x1 + c, y1 + (dy < 0 ? -r : r)});
        }
      }
      // Shifting a 64-bit value by 64 or more is undefined, so the bits past the last row are
      // checked only when some remain, and then they must all be zero.
      if (row_bits * row_count < 64) EXPECT_EQ(rows >> (row_bits * row_count), 0u) << dx << "," << dy;
      EXPECT_EQ(looked_up, reference_line(x1, y1, x1 + dx, y1 + dy)) << row_bits << ": " << dx << "," << dy;
      EXPECT_EQ(looked_up, reference_line(x1 + dx, y1 + dy, x1, y1)) << row_bits << ": " << dx << "," << dy;
    }
  }
  // holds must refuse offsets just beyond either reach.
  EXPECT_FALSE(Rows::holds(Rows::column_reach + 1, 0));
  EXPECT_FALSE(Rows::holds(0, Rows::row_reach + 1));
  EXPECT_FALSE(Rows::holds(0, -Rows::row_reach - 1));
}

// The lookup is checked at four row widths, each with its own reaches.
TEST(LineWalk, ShortLineRowsHoldTheLinesPixels) {
  expect_short_line_rows_hold_the_lines_pixels<4>();
  expect_short_line_rows_hold_the_lines_pixels<8>();
  expect_short_line_rows_hold_the_lines_pixels<16>();
  expect_short_line_rows_hold_the_lines_pixels<32>();
}

}  // namespace
}  // namespace kalmur
