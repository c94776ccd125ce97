// Painting patches on a screen: the pixels a patch leaves in the picture,
// the draw loop, the picture row offset of both programs, the failures a
// patch can meet and the background clearing.
#include "render/patch_renderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "render/palette.h"
#include "render/patch_spans.h"
#include "tests/platform/raster/screen_picture.h"
#include "tests/render/surface_fixture.h"
#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::corners_at;
using testing::error_of;
using testing::place_point;
using testing::TestRun;

const PatchPositions worked_patch = corners_at({{{300, 100}, {290, 104}, {302, 110}, {292, 114}}});

void paint_patch(RunState& state, const PatchPositions& corners, std::int16_t closing_radius) {
  painter_for(state).paint(corners, closing_radius, state.reading.largest_radius);
}

int differing_pixels(const Screen& actual, const Screen& expected) {
  int count = 0;
  for (std::size_t k = 0; k < actual.pixels().size(); ++k) count += actual.pixels()[k] != expected.pixels()[k];
  return count;
}

// The picture a convex patch must leave: its outline in colour 1 through
// the picture positions, and inside it the level colour.
void draw_directly(Screen& screen, const std::array<Pixel, 5>& outline, Pixel inside, int level_colour) {
  screen.line(outline[0].column, outline[0].row, outline[1].column, outline[1].row, outline_attribute);
  for (std::size_t k = 2; k < outline.size(); ++k) screen.line_to(outline[k].column, outline[k].row, outline_attribute);
  screen.flood_fill(inside.column, inside.row, level_colour, outline_attribute);
}

TEST(PaintPatch, WorkedPatchLandsOnItsPicturePositionAndNowhereElse) {
  struct Case { std::int16_t radius; int interior; };
  for (Case c : {Case{5461, 15}, {4000, 8}, {0, 6}}) {
    TestRun run;
    run.state.reading.largest_radius = 5461;
    paint_patch(run.state, worked_patch, c.radius);

    Screen expected;
    draw_directly(expected, {{{302, 120}, {292, 124}, {294, 134}, {304, 130}, {302, 120}}}, {298, 127}, c.interior);
    EXPECT_EQ(differing_pixels(run.screen, expected), 0)
        << ::testing::PrintToString(testing::region(run.screen, 290, 118, 17, 19));
    // A few pixels by hand: the corners, the seed, the box outside the patch.
    for (Pixel corner : {Pixel{302, 120}, Pixel{292, 124}, Pixel{294, 134}, Pixel{304, 130}}) {
      EXPECT_EQ(run.screen.read_pixel(corner.column, corner.row), outline_attribute);
    }
    EXPECT_EQ(run.screen.read_pixel(298, 127), c.interior);
    EXPECT_EQ(run.screen.read_pixel(292, 120), 0);
    EXPECT_EQ(run.screen.read_pixel(304, 134), 0);
  }
}

TEST(PaintPatch, OnePixelPatchLeavesOneOutlinePixel) {
  TestRun run;
  run.state.reading.largest_radius = 5461;
  paint_patch(run.state, corners_at({{{300, 100}, {300, 100}, {300, 100}, {300, 100}}}), 5461);
  EXPECT_EQ(run.screen.read_pixel(302, 120), outline_attribute);
  EXPECT_EQ(testing::set_pixels_outside(run.screen, 302, 120, 1, 1), 0);
}

TEST(PaintPatch, CoversWhatLiesBeneathWithTheLevelColour) {
  TestRun run;
  run.state.reading.largest_radius = 5461;
  run.screen.filled_box(280, 110, 320, 140, 2);
  paint_patch(run.state, worked_patch, 0);
  EXPECT_EQ(run.screen.read_pixel(298, 127), 6);  // 6 OR 2
  EXPECT_EQ(run.screen.read_pixel(302, 120), outline_attribute);
  EXPECT_EQ(run.screen.read_pixel(291, 120), 2);  // inside the put rectangle, outside the patch
  EXPECT_EQ(run.screen.read_pixel(281, 111), 2);
}

// Random quadrilaterals, dented and self-crossing ones among them: neither
// fill leaks, nothing outside the put rectangle changes, and the scratch
// corner is blank again afterwards.
TEST(PaintPatch, EveryPatchStaysInItsPutRectangle) {
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> column(250, 330), row(80, 160);
  for (int trial = 0; trial < 150; ++trial) {
    TestRun run;
    run.state.reading.largest_radius = 100;
    std::array<Pixel, 4> pixels{};
    for (Pixel& pixel : pixels) {
      pixel = {static_cast<std::int16_t>(column(random)), static_cast<std::int16_t>(row(random))};
    }
    const PatchPositions corners = corners_at(pixels);
    const PatchBox box = patch_box(corners);
    paint_patch(run.state, corners, 100);
    EXPECT_EQ(testing::set_pixels_outside(run.screen, box.smallest_column, box.smallest_row + 20,
                                          box.largest_column - box.smallest_column + 3,
                                          box.largest_row - box.smallest_row + 2),
              0)
        << ::testing::PrintToString(pixels);
  }
}

// The nine painting steps one by one, each at the coordinates of the
// layout, without any of the painter's shortcuts.
void paint_the_long_way(Screen& screen, const PatchLayout& layout, int colour) {
  const auto outline = [&](const std::array<Pixel, 5>& corners, int outline_colour) {
    screen.line(corners[0].column, corners[0].row, corners[1].column, corners[1].row, outline_colour);
    for (std::size_t k = 2; k < corners.size(); ++k) screen.line_to(corners[k].column, corners[k].row, outline_colour);
  };
  const Pixel top_left = layout.scratch_box_top_left, bottom_right = layout.scratch_box_bottom_right;
  outline(layout.scratch_outline, scratch_attribute);
  screen.box(top_left.column, top_left.row, bottom_right.column, bottom_right.row, scratch_attribute);
  screen.flood_fill(layout.interior_seed.column, layout.interior_seed.row, colour, scratch_attribute);
  screen.flood_fill(layout.exterior_seed.column, layout.exterior_seed.row, background_attribute, scratch_attribute);
  screen.box(top_left.column, top_left.row, bottom_right.column, bottom_right.row, background_attribute);
  screen.get_and_put_image_or(layout.image_top_left.column, layout.image_top_left.row,
                              layout.image_bottom_right.column, layout.image_bottom_right.row, 71 * 71 * 4,
                              layout.put_at.column, layout.put_at.row);
  outline(layout.picture_outline, outline_attribute);
  screen.filled_box(top_left.column, top_left.row, bottom_right.column, bottom_right.row, background_attribute);
}

// Random patches of every size, on a picture of random rectangles and
// with corners reaching past the edges: the painter leaves the pixels and
// the failures of the nine steps the long way, in both programs.
TEST(PaintPatch, PaintsAsTheNineStepsTheLongWay) {
  std::mt19937 random(20261212);
  std::uniform_int_distribution<int> colour(0, 15), column(-20, 660), row(-20, 500), spread(0, 1);
  for (const Program* program : {&kalmur_program(), &kalmur1_program()}) {
    for (int trial = 0; trial < 60; ++trial) {
      TestRun run(*program);
      run.state.reading.largest_radius = 100;
      for (int k = 0; k < 12; ++k) run.screen.filled_box(column(random), row(random), column(random), row(random), colour(random));
      Screen long_way = run.screen;
      for (int patch = 0; patch < 40; ++patch) {
        // Most patches small, as on a surface; some as large as a quarter
        // of the screen.
        const int reach = spread(random) == 0 ? 12 : 160;
        std::uniform_int_distribution<int> offset(-reach, reach);
        const int x = column(random), y = row(random);
        std::array<Pixel, 4> pixels{};
        for (Pixel& pixel : pixels) {
          pixel = {static_cast<std::int16_t>(x + offset(random)), static_cast<std::int16_t>(y + offset(random))};
        }
        const PatchPositions corners = corners_at(pixels);
        const std::int16_t radius = static_cast<std::int16_t>(std::uniform_int_distribution<int>(0, 100)(random));
        const auto error = error_of([&] { paint_patch(run.state, corners, radius); });
        const auto long_way_error = error_of([&] {
          paint_the_long_way(long_way, lay_out_patch(corners, run.state.rules.picture_row_offset, run.state.ints),
                             level_colour(radius, 100));
        });
        ASSERT_EQ(error, long_way_error) << ::testing::PrintToString(pixels);
        ASSERT_EQ(differing_pixels(run.screen, long_way), 0) << ::testing::PrintToString(pixels);
      }
    }
  }
}

// A patch as a surface makes them, a few pixels across, or now and then
// a degenerate one: corners that coincide, lie on one line or cross over.
std::array<Pixel, 4> surface_like_patch(std::mt19937& random, int x, int y) {
  std::uniform_int_distribution<int> kind(0, 9), small(-7, 7), wide(-40, 40);
  std::array<Pixel, 4> pixels{};
  const auto at = [](int column, int row) { return Pixel{static_cast<std::int16_t>(column), static_cast<std::int16_t>(row)}; };
  switch (kind(random)) {
    case 0:  // all four on one pixel, or two pairs
      pixels = {at(x, y), at(x, y), at(x + small(random), y), at(x + small(random), y)};
      break;
    case 1: {  // on one line
      const int dx = small(random), dy = small(random);
      pixels = {at(x, y), at(x + dx, y + dy), at(x + 2 * dx, y + 2 * dy), at(x - dx, y - dy)};
      break;
    }
    case 2:  // wide enough to pass a word of columns
      for (Pixel& pixel : pixels) pixel = at(x + wide(random), y + small(random));
      break;
    case 3:
    case 4:  // anywhere near each other: dented, crossed, seeds outside the outline
      for (Pixel& pixel : pixels) pixel = at(x + small(random), y + small(random));
      break;
    default:  // a quadrilateral of a surface: A, B along a row, C, D one row back
      pixels = {at(x + 6 + small(random) / 3, y + small(random) / 3), at(x + small(random) / 3, y + 2 + small(random) / 3),
                at(x + 7 + small(random) / 3, y + 5 + small(random) / 2), at(x + 1 + small(random) / 3, y + 7 + small(random) / 2)};
      break;
  }
  return pixels;
}

// Patches painted one after another on one screen, as a surface paints
// them: in the middle, at the screen's edges, near the scratch corner and
// over it, onto a picture that sometimes reaches into the corner, with
// level colours that are the background's or the scratch colour among
// them. A painter that paints from spans where they do leaves the pixels
// and the failures of one that always takes the nine steps.
TEST(PaintPatch, SpansPaintAsTheNineSteps) {
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> colour(0, 15), choice(0, 3), radius(0, 100);
  std::uniform_int_distribution<int> anywhere_column(-10, 650), anywhere_row(-30, 475);
  std::uniform_int_distribution<int> corner_column(0, 90), corner_row(330, 470);
  int painted_by_spans = 0, patches = 0;
  for (const Program* program : {&kalmur_program(), &kalmur1_program()}) {
    for (int trial = 0; trial < 40; ++trial) {
      TestRun by_spans(*program), by_steps(*program);
      // A largest radius of 1000 makes radius 2237 colour 256 and 2243
      // colour 259: attributes 0 and 3.
      const std::int16_t largest_radius = trial % 8 == 7 ? 0 : trial % 2 == 0 ? 100 : 1000;
      by_spans.state.reading.largest_radius = by_steps.state.reading.largest_radius = largest_radius;
      for (int k = 0; k < 6; ++k) {
        const int x = anywhere_column(random), y = anywhere_row(random);
        by_spans.screen.filled_box(x, y, x + 40, y + 30, colour(random));
      }
      if (trial % 3 == 0) by_spans.screen.set_pixel(corner_column(random) / 4, corner_row(random), colour(random));
      by_steps.screen = by_spans.screen;
      PatchPainter spans = painter_for(by_spans.state);
      PatchPainter steps = painter_for(by_steps.state, PatchWay::NineSteps);
      for (int patch = 0; patch < 60; ++patch) {
        const bool near_corner = choice(random) == 0;
        const int x = near_corner ? corner_column(random) : anywhere_column(random);
        const int y = near_corner ? corner_row(random) - program->rules.picture_row_offset : anywhere_row(random);
        const std::array<Pixel, 4> pixels = surface_like_patch(random, x, y);
        const PatchPositions corners = corners_at(pixels);
        std::int16_t closing_radius = static_cast<std::int16_t>(radius(random));
        if (largest_radius == 1000) closing_radius = choice(random) == 0 ? 2237 : choice(random) == 0 ? 2243 : 700;
        const auto error = error_of([&] { spans.paint(corners, closing_radius, largest_radius); });
        const auto steps_error = error_of([&] { steps.paint(corners, closing_radius, largest_radius); });
        ASSERT_EQ(error, steps_error) << ::testing::PrintToString(pixels);
        ASSERT_EQ(differing_pixels(by_spans.screen, by_steps.screen), 0)
            << program->profile.module_name << " trial " << trial << " patch " << patch << " "
            << ::testing::PrintToString(pixels);
        PatchSpans alone;
        const bool spans_do = !error && alone.work_out(lay_out_patch(corners, program->rules.picture_row_offset,
                                                                      by_spans.state.ints));
        painted_by_spans += spans_do;
        ++patches;
      }
    }
  }
  // Most of these patches are of the kind the spans work out, or the
  // comparison would prove little.
  EXPECT_GT(painted_by_spans, patches / 2);
}

// Hand-made outlines the spans must get right, each painted alone on a
// blank screen: the fill pinched off in a thin sliver, a region reached
// only through the exterior, a seed on the outline, a dart whose lowest
// rows hold two stretches.
TEST(PaintPatch, SpansPaintTheAwkwardOutlinesAsTheNineSteps) {
  const std::array<Pixel, 4> outlines[] = {
      {{{320, 100}, {300, 91}, {321, 102}, {301, 92}}},   // a sliver, pixels meeting at corners
      {{{300, 100}, {330, 110}, {330, 100}, {300, 110}}}, // a bow tie
      {{{300, 100}, {310, 110}, {320, 100}, {310, 104}}}, // a dart
      {{{300, 100}, {306, 100}, {300, 100}, {306, 100}}}, // all on one row
      {{{300, 100}, {300, 108}, {300, 100}, {300, 104}}}, // all on one column
      {{{300, 100}, {304, 104}, {310, 110}, {302, 102}}}, // on one slanted line
      {{{300, 100}, {320, 100}, {320, 101}, {300, 101}}}, // two rows, nothing between
      {{{300, 100}, {340, 130}, {341, 131}, {301, 100}}}, // a long thin one
  };
  for (const auto& pixels : outlines) {
    TestRun by_spans, by_steps;
    by_spans.state.reading.largest_radius = by_steps.state.reading.largest_radius = 100;
    const PatchPositions corners = corners_at(pixels);
    painter_for(by_spans.state).paint(corners, 80, 100);
    painter_for(by_steps.state, PatchWay::NineSteps).paint(corners, 80, 100);
    EXPECT_EQ(differing_pixels(by_spans.screen, by_steps.screen), 0) << ::testing::PrintToString(pixels);
  }
}

// Points 1, 2, 38 and 39 projected onto the worked patch's corners D, C, B, A.
void place_worked_patch(RunState& state, std::int16_t closing_radius) {
  place_point(state, 39, 300, 100, closing_radius);
  place_point(state, 38, 290, 104, 0);
  place_point(state, 2, 302, 110, 0);
  place_point(state, 1, 292, 114, 0);
}

// Draw-order positions 1 to 4.
void set_draw_order(RunState& state, const std::array<std::int16_t, 4>& points, std::int16_t sorted_count) {
  for (std::size_t k = 0; k < points.size(); ++k) state.points.draw_order[static_cast<std::int64_t>(k) + 1] = points[k];
  state.sorted_count = sorted_count;
}

TEST(PaintSurface, OnlyPositionsFromFourOnPaint) {
  struct Case { std::array<std::int16_t, 4> draw_order; std::int16_t sorted_count; bool painted; };
  const Case cases[] = {
      {{1, 2, 38, 39}, 4, true},
      {{1, 2, 39, 38}, 4, false},   // 39 at position 3, 38 starts a row
      {{39, 39, 39, 1}, 4, false},  // 1 lies in the first row
      {{1, 2, 38, 39}, 3, false},   // the loop ends before position 4
  };
  for (const Case& c : cases) {
    TestRun run;
    place_worked_patch(run.state, 5461);
    run.state.reading.largest_radius = 5461;
    set_draw_order(run.state, c.draw_order, c.sorted_count);
    paint_surface_of(run.state);
    EXPECT_EQ(run.screen.read_pixel(302, 120) == outline_attribute, c.painted)
        << ::testing::PrintToString(c.draw_order) << " " << c.sorted_count;
  }
}

TEST(PaintPatch, Kalmur1DrawsTheSamePatchTenRowsLower) {
  TestRun kalmur(kalmur_program());
  TestRun kalmur1(kalmur1_program());
  for (TestRun* run : {&kalmur, &kalmur1}) {
    run->state.reading.largest_radius = 5461;
    paint_patch(run->state, worked_patch, 4000);
  }
  int differing = 0;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) {
      int above = y >= 10 ? kalmur.screen.read_pixel(x, y - 10) : 0;
      differing += kalmur1.screen.read_pixel(x, y) != above;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(kalmur1.screen.read_pixel(302, 130), outline_attribute);
}

// A flat patch whose lowest row is `lowest_row`: its put rectangle ends at
// row lowest_row + 21 in kalmur and lowest_row + 31 in kalmur1.
TEST(PaintPatch, PutBelowTheScreenIsIllegal) {
  struct Case { const Program& program; std::int16_t lowest_row; bool fails; };
  const Case cases[] = {
      {kalmur_program(), 449, false},  {kalmur_program(), 458, false}, {kalmur_program(), 459, true},
      {kalmur1_program(), 448, false}, {kalmur1_program(), 449, true}, {kalmur1_program(), 458, true},
  };
  for (const Case& c : cases) {
    TestRun run(c.program);
    run.state.reading.largest_radius = 5461;
    const std::int16_t top = c.lowest_row - 6;
    const auto corners = corners_at({{{310, top}, {300, top}, {310, c.lowest_row}, {300, c.lowest_row}}});
    auto error = error_of([&] { paint_patch(run.state, corners, 5461); });
    EXPECT_EQ(error == ErrorCode::IllegalFunctionCall, c.fails) << c.program.profile.module_name << " " << c.lowest_row;
    EXPECT_TRUE(!error || error == ErrorCode::IllegalFunctionCall);
  }
}

// The image of a W x H patch takes 4 + (H + 2) x 4 x ceil((W + 3) / 8)
// bytes; the patch buffer holds 20164.
TEST(PaintPatch, ImageLargerThanThePatchBufferIsIllegal) {
  struct Case { std::int16_t height; bool fails; };
  for (Case c : {Case{191, false}, {192, true}}) {
    TestRun run;
    run.state.reading.largest_radius = 5461;
    const std::int16_t bottom = 60 + c.height;
    const auto corners = corners_at({{{500, 60}, {300, 60}, {500, bottom}, {300, bottom}}});
    auto error = error_of([&] { paint_patch(run.state, corners, 5461); });
    EXPECT_EQ(error == ErrorCode::IllegalFunctionCall, c.fails) << c.height;
    EXPECT_TRUE(!error || error == ErrorCode::IllegalFunctionCall);
  }
}

// A painter keeps the positions of the points it has met; painting each
// patch with a painter of its own works every position out again, the
// long way. Both give the same picture of a dense example.
TEST(PaintSurface, OnePainterPaintsAsAFreshPainterForEveryPatch) {
  std::ifstream file(std::string(KALMUR_SOURCE_DIR) + "/examples/phased_verticals.pat", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  for (const Program* program : {&kalmur_program(), &kalmur1_program()}) {
    TestRun one_painter(*program), fresh_painters(*program);
    for (TestRun* run : {&one_painter, &fresh_painters}) read_and_sort(run->state, text);
    paint_surface_of(one_painter.state);
    RunState& state = fresh_painters.state;
    int patches = 0;
    for (std::int16_t position = 4; position <= state.sorted_count; ++position) {
      const std::int16_t point = state.points.draw_order[position];
      if (!closes_patch(point, state.settings.samples_per_row, state.ints)) continue;
      painter_for(state).paint_closed_by(state.points, point, state.reading.largest_radius);
      ++patches;
    }
    state.screen.flood_fill(1, 1, background_attribute, outline_attribute);
    EXPECT_GT(patches, 3000);
    EXPECT_TRUE(one_painter.screen.pixels() == fresh_painters.screen.pixels()) << program->profile.module_name;
  }
}

TEST(PaintSurface, ZeroLargestRadiusOverflowsAtTheFirstPatch) {
  TestRun run;
  place_worked_patch(run.state, 0);
  run.state.reading.largest_radius = 0;
  set_draw_order(run.state, {1, 2, 38, 39}, 4);
  EXPECT_EQ(error_of([&] { paint_surface_of(run.state); }), ErrorCode::Overflow);
}

// The clearing spreads from (1, 1) through the runs it changes: a stray
// line joined to the top rows goes, a region walled in by the outline
// colour stays.
TEST(PaintSurface, ClearsTheBackgroundUpToTheOutlineColour) {
  TestRun run;
  run.state.background_colour = 9;
  run.state.sorted_count = 2;
  run.screen.box(100, 100, 120, 120, outline_attribute);
  run.screen.filled_box(101, 101, 119, 119, 6);
  run.screen.line(400, 0, 400, 300, 3);
  paint_surface_of(run.state);
  EXPECT_EQ(run.state.background_colour, 0);
  EXPECT_EQ(testing::set_pixels_outside(run.screen, 100, 100, 21, 21), 0);
  EXPECT_EQ(run.screen.read_pixel(110, 110), 6);
  EXPECT_EQ(run.screen.read_pixel(100, 100), outline_attribute);
}

}  // namespace
}  // namespace kalmur
