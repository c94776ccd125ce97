// The flood fill: regions closed by outlines, gaps, the screen edge, seeds
// that paint nothing, runs that are not followed further, paint equal to
// border, and agreement with a pixel-by-pixel search and with the fill
// done a pixel at a time on random pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/raster/screen.h"
#include "tests/platform/raster/screen_picture.h"

namespace kalmur {
namespace {

using testing::Picture;
using testing::region;
using testing::set_pixels_outside;
using testing::stamp;

const Picture ring_with_cell = {
    "#######",
    "#.....#",
    "#.#.#.#",
    "#.#.#.#",
    "#.###.#",
    "#.....#",
    "#######",
};
const Picture serpentine = {
    "#######",
    "#.#...#",
    "#.#.#.#",
    "#...#.#",
    "#######",
};

TEST(FloodFill, PaintsTheRegionUpToItsBorder) {
  // The picture is stamped at (x, y) on a blank screen and the seed is given
  // relative to it; nothing outside the picture may change.
  struct Case { const char* name; int x, y; Picture before; int seed_x, seed_y, paint, border; Picture after; };
  const Case cases[] = {
      {"closed outline keeps the fill inside", 10, 10, {"#####", "#.3.#", "#...#", "#####"}, 1, 1, 2, 1,
       {"#####", "#222#", "#222#", "#####"}},
      {"one-pixel gap joins the cell to the ring", 10, 10, ring_with_cell, 3, 3, 2, 1,
       {"#######", "#22222#", "#2#2#2#", "#2#2#2#", "#2###2#", "#22222#", "#######"}},
      {"closing the gap keeps the fill in the cell", 10, 10,
       {"#######", "#..#..#", "#.#.#.#", "#.#.#.#", "#.###.#", "#.....#", "#######"}, 3, 3, 2, 1,
       {"#######", "#..#..#", "#.#2#.#", "#.#2#.#", "#.###.#", "#.....#", "#######"}},
      {"runs are followed down and back up", 10, 10, serpentine, 1, 1, 2, 1,
       {"#######", "#2#222#", "#2#2#2#", "#222#2#", "#######"}},
      {"screen edges bound the top-left corner", 0, 0, {"..#", "..#", "###"}, 0, 0, 2, 1,
       {"22#", "22#", "###"}},
      {"screen edges bound the bottom-right corner", 637, 477, {"###", "#..", "#.."}, 2, 2, 2, 1,
       {"###", "#22", "#22"}},
      {"border-coloured seed paints nothing", 10, 10, {"#####", "#...#", "#####"}, 0, 0, 2, 1,
       {"#####", "#...#", "#####"}},
      {"diagonally touching border pixels close a region", 10, 10,
       {"..#..", ".#.#.", "#...#", ".#.#.", "..#.."}, 2, 2, 2, 1,
       {"..#..", ".#2#.", "#222#", ".#2#.", "..#.."}},
      {"a run already in the paint colour is not followed", 10, 10,
       {"#####", "#...#", "#222#", "#...#", "#####"}, 1, 1, 2, 1,
       {"#####", "#222#", "#222#", "#...#", "#####"}},
      {"a run with one pixel to change is followed", 10, 10,
       {"#####", "#...#", "#2.2#", "#...#", "#####"}, 1, 1, 2, 1,
       {"#####", "#222#", "#222#", "#222#", "#####"}},
      {"the seed's own run is followed though unchanged", 10, 10, {"#####", "#222#", "#...#", "#####"}, 1, 1, 2, 1,
       {"#####", "#222#", "#222#", "#####"}},
      {"paint equal to border fills the whole region", 10, 10, serpentine, 1, 1, 1, 1,
       {"#######", "#######", "#######", "#######", "#######"}},
      {"paint equal to border stays inside the outline", 10, 10, {"#####", "#...#", "#####"}, 1, 1, 1, 1,
       {"#####", "#####", "#####"}},
      {"colour arguments: -1 paints 15, border 257 is 1", 10, 10, {"#####", "#.f.#", "#####"}, 1, 1, -1, 257,
       {"#####", "#fff#", "#####"}},
      {"colour arguments: paint 258 is 2, border -255 is 1", 10, 10, {"#####", "#...#", "#####"}, 1, 1, 258, -255,
       {"#####", "#222#", "#####"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    stamp(screen, c.x, c.y, c.before);
    screen.flood_fill(c.x + c.seed_x, c.y + c.seed_y, c.paint, c.border);
    int w = static_cast<int>(c.before[0].size()), h = static_cast<int>(c.before.size());
    EXPECT_EQ(region(screen, c.x, c.y, w, h), c.after);
    EXPECT_EQ(set_pixels_outside(screen, c.x, c.y, w, h), 0);
  }
}

TEST(FloodFill, SeedOffTheScreenPaintsNothing) {
  struct Case { int x, y; };
  for (Case c : {Case{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {-32768, 32767}}) {
    Screen screen;
    screen.flood_fill(c.x, c.y, 2, 1);
    EXPECT_EQ(set_pixels_outside(screen, 0, 0, 0, 0), 0) << c.x << "," << c.y;
  }
}

TEST(FloodFill, FillsTheWholeBlankScreen) {
  Screen screen;
  screen.flood_fill(100, 100, 5, 1);
  for (std::uint8_t pixel : screen.pixels()) ASSERT_EQ(pixel, 5);
}

// Pixels joined to the seed through pixels without the border colour,
// found one pixel at a time.
std::vector<bool> joined_to(const Screen& screen, int seed_x, int seed_y, int border) {
  std::vector<bool> joined(Screen::width * Screen::height, false);
  if (screen.read_pixel(seed_x, seed_y) == border) return joined;
  std::vector<std::pair<int, int>> pending = {{seed_x, seed_y}};
  joined[seed_y * Screen::width + seed_x] = true;
  while (!pending.empty()) {
    auto [x, y] = pending.back();
    pending.pop_back();
    for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
      int pixel = screen.read_pixel(nx, ny);
      if (pixel == -1 || pixel == border || joined[ny * Screen::width + nx]) continue;
      joined[ny * Screen::width + nx] = true;
      pending.push_back({nx, ny});
    }
  }
  return joined;
}

TEST(FloodFill, PaintsExactlyTheJoinedPixelsOnRandomPictures) {
  // Where no pixel starts in the paint colour, every run changes, so the fill
  // must paint exactly the pixels joined to the seed, also when paint and
  // border are one colour.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> shade(0, 99), column(0, 59), row(0, 39);
  for (int trial = 0; trial < 60; ++trial) {
    Screen screen;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 60; ++x) {
        int pick = shade(random);
        screen.set_pixel(290 + x, 220 + y, pick < 38 ? 1 : pick < 48 ? 3 : 0);
      }
    }
    int seed_x = 290 + column(random), seed_y = 220 + row(random), paint = trial % 2 == 0 ? 2 : 1;
    std::vector<bool> joined = joined_to(screen, seed_x, seed_y, 1);
    auto expected = screen.pixels();
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (joined[i]) expected[i] = static_cast<std::uint8_t>(paint);
    }
    screen.flood_fill(seed_x, seed_y, paint, 1);
    ASSERT_TRUE(screen.pixels() == expected) << "trial " << trial << " seed " << seed_x << "," << seed_y;
  }
}

// The fill the long way, a pixel at a time: the rule the word-at-a-time
// fill must keep, runs that did not change included.
void fill_pixel_by_pixel(Screen& screen, int x, int y, std::uint8_t paint, std::uint8_t border) {
  struct Run { int y, left, right; };
  auto run_through = [&](int ry, int rx) {
    const std::uint8_t* pixels = screen.row(ry);
    int left = rx, right = rx;
    while (left > 0 && pixels[left - 1] != border) --left;
    while (right < Screen::width - 1 && pixels[right + 1] != border) ++right;
    return Run{ry, left, right};
  };
  auto paint_run = [&](const Run& run) {
    bool changed = false;
    for (int px = run.left; px <= run.right; ++px) {
      changed |= screen.row(run.y)[px] != paint;
      screen.row(run.y)[px] = paint;
    }
    return changed;
  };
  if (screen.read_pixel(x, y) == -1 || screen.read_pixel(x, y) == border) return;
  Run seed_run = run_through(y, x);
  paint_run(seed_run);
  std::vector<Run> pending = {seed_run};
  while (!pending.empty()) {
    Run run = pending.back();
    pending.pop_back();
    for (int ry : {run.y - 1, run.y + 1}) {
      if (ry < 0 || ry >= Screen::height) continue;
      for (int px = run.left; px <= run.right; ++px) {
        if (screen.row(ry)[px] == border) continue;
        Run next = run_through(ry, px);
        if (paint_run(next)) pending.push_back(next);
        px = next.right;
      }
    }
  }
}

// Random pictures of border, paint and other colours, sparse and dense, in
// blocks that reach the screen's edges and its last pixel: the fill agrees
// with the long way pixel for pixel, paint equal to border included.
TEST(FloodFill, AgreesWithTheFillPixelByPixel) {
  std::mt19937 random(11);
  auto any = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int trial = 0; trial < 300; ++trial) {
    const int left = any(0, 1) ? 0 : any(0, 600), top = any(0, 1) ? 0 : any(0, 460);
    const int right = any(0, 1) ? Screen::width - 1 : any(left, Screen::width - 1);
    const int bottom = any(0, 1) ? Screen::height - 1 : any(top, Screen::height - 1);
    const int border = any(0, 15), paint = any(0, 3) == 0 ? border : any(0, 15);
    const int border_percent = any(0, 4) == 0 ? any(0, 3) : any(5, 60), paint_percent = any(0, 30);
    Screen start;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const int pick = any(0, 99);
        start.row(y)[x] = static_cast<std::uint8_t>(pick < border_percent                  ? border
                                                    : pick < border_percent + paint_percent ? paint
                                                                                            : any(0, 15));
      }
    }
    const int seed_x = any(left, right), seed_y = any(top, bottom);
    Screen fast = start, long_way = start;
    fast.flood_fill(seed_x, seed_y, paint, border);
    fill_pixel_by_pixel(long_way, seed_x, seed_y, static_cast<std::uint8_t>(paint), static_cast<std::uint8_t>(border));
    ASSERT_TRUE(fast.pixels() == long_way.pixels())
        << "trial " << trial << " seed " << seed_x << "," << seed_y << " paint " << paint << " border " << border;
  }
}

TEST(FloodFill, LineTrianglesHoldTheFillInside) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> corner(0, 99);
  int tried = 0;
  while (tried < 100) {
    int x[3], y[3];
    for (int i = 0; i < 3; ++i) x[i] = 200 + corner(random), y[i] = 150 + corner(random);
    // The centroid lies a third of each height away from that edge; keep it
    // well clear of the drawn edges.
    double twice_area = std::abs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
    bool roomy = true;
    for (int i = 0; i < 3; ++i) roomy &= twice_area / std::hypot(x[(i + 1) % 3] - x[i], y[(i + 1) % 3] - y[i]) >= 9;
    if (!roomy) continue;
    ++tried;
    Screen screen;
    screen.line(x[0], y[0], x[1], y[1], 1);
    screen.line_to(x[2], y[2], 1);
    screen.line_to(x[0], y[0], 1);
    screen.flood_fill((x[0] + x[1] + x[2]) / 3, (y[0] + y[1] + y[2]) / 3, 2, 1);
    EXPECT_EQ(set_pixels_outside(screen, 200, 150, 100, 100), 0) << "triangle " << tried;
    EXPECT_EQ(screen.read_pixel((x[0] + x[1] + x[2]) / 3, (y[0] + y[1] + y[2]) / 3), 2);
  }
}

}  // namespace
}  // namespace kalmur
