// The screen: the start-up palette and palette limits, the colour-argument
// rule in every drawing operation, single pixels and boxes.
#include "platform/raster/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "tests/platform/raster/screen_picture.h"
#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::error_of;
using testing::Picture;
using testing::region;
using testing::set_pixels_outside;

// The screen's start-up state and what the graphics mode restores, checked after both the palette
// and the pixels have been changed.
TEST(Screen, GraphicsModeClearsAndLoadsTheStartupPalette) {
  // Sixteen entries of 6-bit components (0 to 63), in attribute order; a fresh Screen must already
  // hold them before any call.
  const std::array<Rgb6, 16> expected{{{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                       {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}}};
  Screen screen;
  EXPECT_EQ(screen.palette(), expected);
  screen.set_palette(1, 63);
  screen.filled_box(0, 0, 639, 479, 7);
  screen.set_graphics_mode();
  EXPECT_EQ(screen.palette(), expected);
  // A 0 x 0 region excludes nothing, so this counts every set pixel on the screen; the same idiom
  // recurs below.
  EXPECT_EQ(set_pixels_outside(screen, 0, 0, 0, 0), 0);
}

TEST(Screen, SetPaletteSplitsTheValueIntoComponents) {
  Screen screen;
  // The value packs components as red + 256 * green + 65536 * blue, so 1 + 512 + 196608 gives {1,
  // 2, 3}.
  screen.set_palette(0, 1 + 256 * 2 + 65536 * 3);
  screen.set_palette(15, 63 + 256 * 63 + 65536 * 63);
  EXPECT_EQ(screen.palette()[0], (Rgb6{1, 2, 3}));
  EXPECT_EQ(screen.palette()[15], (Rgb6{63, 63, 63}));
}

TEST(Screen, SetPaletteRefusesAttributesAndComponentsOutOfRange) {
  struct Case { int attribute; std::int64_t value; };
  // Attributes just outside 0..15, then a component of 64 in each byte, a negative value and one
  // past 24 bits.
  for (Case c : {Case{-1, 0}, {16, 0}, {0, 64}, {0, 64 * 256}, {0, 64 * 65536}, {0, -1}, {0, 1LL << 40}}) {
    Screen screen;
    EXPECT_EQ(error_of([&] { screen.set_palette(c.attribute, c.value); }), ErrorCode::IllegalFunctionCall)
        << c.attribute << ", " << c.value;
    // A refused call leaves every entry as it was.
    EXPECT_EQ(screen.palette(), startup_palette());
  }
}

TEST(Screen, ColourArgumentsKeepTheLowEightBitsAndCapAt15) {
  // Every drawing operation passes its colour through the same rule.
  const std::function<void(Screen&, int)> operations[] = {
      [](Screen& s, int colour) { s.set_pixel(5, 5, colour); },
      [](Screen& s, int colour) { s.line(5, 5, 6, 6, colour); },
      [](Screen& s, int colour) { s.box(5, 5, 7, 7, colour); },
      [](Screen& s, int colour) { s.filled_box(5, 5, 7, 7, colour); },
      [](Screen& s, int colour) { s.flood_fill(5, 5, colour, 255); },  // border 255 is 15, not on the screen
  };
  struct Case { int colour, attribute; };
  // Only the low eight bits count, then anything above 15 becomes 15: -2 keeps 254 and caps to 15,
  // -255 keeps 1, 256 keeps 0, 0x10003 keeps 3.
  const Case cases[] = {{-1, 15}, {0, 0}, {7, 7}, {15, 15}, {16, 15}, {255, 15},
                        {256, 0}, {257, 1}, {-2, 15}, {-255, 1}, {0x10003, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(Screen::attribute_of(c.colour), c.attribute) << c.colour;
    for (std::size_t op = 0; op < std::size(operations); ++op) {
      Screen screen;
      // The pixel starts as 9, which no case expects, so a case whose attribute is 0 still shows
      // that the operation wrote it.
      screen.set_pixel(5, 5, 9);
      operations[op](screen, c.colour);
      EXPECT_EQ(screen.read_pixel(5, 5), c.attribute) << "colour " << c.colour << ", operation " << op;
    }
  }
}

TEST(Screen, PixelsOffTheScreenReadAsMinusOneAndAreNotSet) {
  struct Case { int x, y; };
  // Just past each edge, and the extremes of a 16-bit coordinate.
  for (Case c : {Case{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {-32768, -32768}, {32767, 32767}}) {
    Screen screen;
    screen.set_pixel(c.x, c.y, 4);
    EXPECT_EQ(screen.read_pixel(c.x, c.y), -1) << c.x << "," << c.y;
    EXPECT_EQ(set_pixels_outside(screen, 0, 0, 0, 0), 0) << c.x << "," << c.y;
  }
  // The far corner itself is on the screen and takes the pixel.
  Screen screen;
  screen.set_pixel(639, 479, 4);
  EXPECT_EQ(screen.read_pixel(639, 479), 4);
}

TEST(Screen, BoxesTakeCornersInAnyOrder) {
  struct Case { int x1, y1, x2, y2; };
  // All four orders name the same rectangle from (1, 1) to (4, 3).
  for (Case c : {Case{1, 1, 4, 3}, {4, 3, 1, 1}, {1, 3, 4, 1}, {4, 1, 1, 3}}) {
    Screen screen;
    screen.box(c.x1, c.y1, c.x2, c.y2, 2);
    EXPECT_EQ(region(screen, 0, 0, 6, 5), (Picture{"......", ".2222.", ".2..2.", ".2222.", "......"}));
    // The filled box overwrites the outline, so its region must hold only attribute 3.
    screen.filled_box(c.x1, c.y1, c.x2, c.y2, 3);
    EXPECT_EQ(region(screen, 0, 0, 6, 5), (Picture{"......", ".3333.", ".3333.", ".3333.", "......"}));
    EXPECT_EQ(set_pixels_outside(screen, 1, 1, 4, 3), 0);
  }
}

TEST(Screen, BoxesAreClippedToTheScreen) {
  Screen screen;
  // Only parts of the right side (x = 2) and the bottom side (y = 1) fall on the screen: two plus
  // three pixels, one shared.
  screen.box(-2, -2, 2, 1, 2);
  EXPECT_EQ(region(screen, 0, 0, 4, 3), (Picture{"..2.", "222.", "...."}));
  screen.box(637, 478, 32767, 32767, 4);
  EXPECT_EQ(region(screen, 636, 477, 4, 3), (Picture{"....", ".444", ".4.."}));
  screen.filled_box(-32768, 100, 1, 101, 5);
  EXPECT_EQ(region(screen, 0, 99, 3, 4), (Picture{"...", "55.", "55.", "..."}));
  screen.box(-10, -10, -5, 500, 6);  // wholly off the left edge
  screen.filled_box(700, 0, 650, 479, 6);
  // Each of the three visible drawings leaves four pixels; the two boxes wholly off the screen add
  // none.
  EXPECT_EQ(set_pixels_outside(screen, 0, 0, 0, 0), 4 + 4 + 4);
}

// A clear is skipped while the screen is known to be blank: whatever
// drew on it since, the clear and the graphics mode leave no pixel set.
TEST(Screen, ClearAndGraphicsModeBlankTheScreenAfterEveryKindOfDrawing) {
  Screen drawn;
  drawn.set_pixel(9, 9, 4);
  std::vector<std::uint8_t> image(64);
  // The 10 x 10 region at (8, 8) holds the set pixel, so pasting the image onto a blank screen
  // sets a pixel.
  drawn.get_image(8, 8, 10, 10, image);
  const std::function<void(Screen&)> drawings[] = {
      [](Screen& s) { s.set_pixel(3, 3, 2); },
      [](Screen& s) { s.line(0, 0, 20, 5, 2); },
      [](Screen& s) { s.line(-5, -5, 700, 500, 2); },
      [](Screen& s) { s.box(1, 1, 5, 5, 2); },
      [](Screen& s) { s.filled_box(1, 1, 5, 5, 2); },
      [](Screen& s) { s.flood_fill(100, 100, 2, 1); },
      [&image](Screen& s) { s.put_image_or(30, 30, image); },
      [](Screen& s) { s.row(7)[7] = 2; },
      [&drawn](Screen& s) { s = drawn; },
      // A clear wipes only the rows drawn on since the last one: drawings
      // far down the screen, rows reached through a raw row pointer, and
      // rows drawn on before and after a clear.
      [](Screen& s) { s.row(0)[Screen::width * 479 + 5] = 2; },
      [](Screen& s) { s.rows(470, 479)[Screen::width * 9 + 3] = 2; },
      [](Screen& s) { s.line(600, 470, 639, 479, 2); },
      [](Screen& s) { s.line(639, 479, 600, 300, 2); },
      [](Screen& s) { s.line(-5, 400, 700, 479, 2); },
      [](Screen& s) { s.box(630, 470, 639, 479, 2); },
      [](Screen& s) { s.box(630, 400, 639, 700, 2); },
      [](Screen& s) { s.filled_box(0, 478, 639, 479, 2); },
      [&image](Screen& s) { s.put_image_or(30, 477, image); },
      [](Screen& s) { s.get_and_put_image_or(0, 0, 2, 2, 64, 5, 477); s.set_pixel(1, 1, 2); },
      [](Screen& s) {
        Screen::PixelPath path;
        ASSERT_TRUE(Screen::trace_outline(std::vector<int>{10, 470, 20, 479, 30, 400}, path));
        // The traced outline is drawn starting at its first point, reaching the bottom rows.
        s.draw_path(10, 470, path, 2);
      },
      [](Screen& s) { s.filled_box(0, 0, 639, 479, 3); s.flood_fill(320, 479, 2, 1); },
      [](Screen& s) { s.set_pixel(0, 0, 2); s.set_pixel(639, 479, 3); },
      [](Screen& s) { s.set_pixel(3, 3, 2); s.clear(); s.set_pixel(600, 470, 2); s.set_pixel(5, 200, 2); },
  };
  for (std::size_t k = 0; k < std::size(drawings); ++k) {
    for (bool graphics_mode : {false, true}) {
      Screen screen;
      // Clearing first puts the screen in its known-blank state, so the drawing is what must undo
      // that knowledge.
      screen.clear();
      drawings[k](screen);
      // A drawing that set nothing would make the blanking checks below prove nothing.
      EXPECT_GT(set_pixels_outside(screen, 0, 0, 0, 0), 0) << "drawing " << k;
      // The copy is taken after the drawing, so copying must carry over whatever the clear relies
      // on to know which rows were drawn on.
      Screen copy = screen;
      for (Screen* s : {&screen, &copy}) {
        graphics_mode ? s->set_graphics_mode() : s->clear();
        EXPECT_EQ(set_pixels_outside(*s, 0, 0, 0, 0), 0) << "drawing " << k << (graphics_mode ? ", mode" : ", clear");
      }
    }
  }
}

// Boxes against the long way, a pixel at a time, for corners on, across
// and off every edge, thin and wide.
TEST(Screen, BoxesSetThePixelsOfTheirSidesOrArea) {
  // A fixed seed makes the 400 trials the same on every run.
  std::mt19937 random(29);
  auto any = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // One time in four the corner may fall anywhere from 40 off one edge to 40 off the other;
  // otherwise it lies near the far edge or wraps to the first few pixels, e.g. for 640, 610..643 %
  // 640 gives 610..639 or 0..3.
  auto corner = [&](int limit) { return any(0, 3) == 0 ? any(-40, limit + 40) : any(limit - 30, limit + 3) % limit; };
  for (int trial = 0; trial < 400; ++trial) {
    const int x1 = corner(Screen::width), y1 = corner(Screen::height);
    // One time in four a side has zero length, giving boxes one pixel thin.
    const int x2 = any(0, 3) == 0 ? x1 : x1 + any(-70, 70), y2 = any(0, 3) == 0 ? y1 : y1 + any(-20, 20);
    const int colour = any(1, 15);
    const bool filled = trial % 2 == 1;
    Screen fast, long_way;
    if (filled) {
      fast.filled_box(x1, y1, x2, y2, colour);
    } else {
      fast.box(x1, y1, x2, y2, colour);
    }
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
      for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
        // Pixels off the screen are dropped by set_pixel's own clipping, the rule the fast boxes
        // must match.
        if (filled || x == x1 || x == x2 || y == y1 || y == y2) long_way.set_pixel(x, y, colour);
      }
    }
    // ASSERT stops at the first differing trial, whose corners and kind are printed.
    ASSERT_TRUE(fast.pixels() == long_way.pixels()) << x1 << "," << y1 << " " << x2 << "," << y2 << " " << filled;
  }
}

}  // namespace
}  // namespace kalmur
