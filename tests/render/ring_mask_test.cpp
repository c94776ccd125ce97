// The reference rings drawn from their compiled dots against the drawing
// that made them: on a screen of scattered colours, on a painted example
// and on a blank screen, in both programs, the screen after every ring and
// the units of work are the same.
#include "render/ring_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "render/palette.h"
#include "render/reference_rings.h"
#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::TestRun;

// The units told and the screen at every frame.
struct FilmedProgress : Unwatched {
  explicit FilmedProgress(const Screen& screen) : screen(screen) {}
  void unit(std::int64_t count) override { units.push_back(count); }
  // Copies the whole screen each time a frame is told, so frames[k] is the screen as it stood at
  // the k-th frame; the referenced screen must outlive this object.
  void frame() override { frames.push_back(screen.pixels()); }
  const Screen& screen;
  std::vector<std::int64_t> units;
  std::vector<std::array<std::uint8_t, Screen::width * Screen::height>> frames;
};

// Half the pixels background, the rest any attribute, from a fixed sequence.
void scatter_colours(Screen& screen) {
  std::uint32_t state = 2024;
  // Walks every pixel through the first row's pointer, treating the screen as one row-major block.
  std::uint8_t* pixels = screen.row(0);
  for (int p = 0; p < Screen::width * Screen::height; ++p) {
    // A linear congruential step from a fixed seed, so every run scatters the same colours.
    state = state * 1664525u + 1013904223u;
    // The top bit picks the background; otherwise bits 16 to 19 give one of 16 attributes, which
    // may itself be 0.
    pixels[p] = (state >> 31) ? 0 : static_cast<std::uint8_t>((state >> 16) % 16);
  }
}

// Gives the rings a real picture underneath: the example pattern is read from the source tree and
// its points sorted before the surface is painted with the palette set up.
void paint_example(RunState& state) {
  std::ifstream file(std::string(KALMUR_SOURCE_DIR) + "/examples/three_element_array.pat", std::ios::binary);
  read_text(state, {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
  sort_points(state);
  state.console.text.clear_screen();
  set_up_palette(state.screen);
  paint_surface_of(state);
}

int differing_pixels(const std::array<std::uint8_t, Screen::width * Screen::height>& a,
                     const std::array<std::uint8_t, Screen::width * Screen::height>& b) {
  int differing = 0;
  for (std::size_t p = 0; p < a.size(); ++p) differing += a[p] != b[p];
  return differing;
}

TEST(RingMask, EveryRingLeavesTheScreenAsTheDrawingDoes) {
  for (const Program* program : {&kalmur_program(), &kalmur1_program()}) {
    SCOPED_TRACE(program->profile.module_name);
    TestRun scattered(*program), painted(*program), blank(*program);
    scatter_colours(scattered.screen);
    paint_example(painted.state);
    for (TestRun* run : {&scattered, &painted, &blank}) {
      const auto before = run->screen.pixels();
      // The compiled dots draw on a copy of the very screen the formulas draw on, so both start
      // from the same pixels.
      auto masked = std::make_unique<Screen>(run->screen);
      FilmedProgress fast(*masked), slow(run->screen);
      draw_reference_rings(*masked, compiled_ring_dots(), background_attribute, fast);
      auto rings = std::make_unique<RingTables>();
      dot_reference_rings(run->screen, *rings, run->state.settings, run->state.ints, background_attribute, slow);
      // Both ways must tell the same units and frames, and leave an identical screen after every
      // ring, not just at the end.
      EXPECT_EQ(fast.units, slow.units);
      ASSERT_EQ(fast.frames.size(), slow.frames.size());
      for (std::size_t ring = 0; ring < fast.frames.size(); ++ring) {
        ASSERT_EQ(differing_pixels(fast.frames[ring], slow.frames[ring]), 0) << "after ring " << ring;
      }
      // Guards against both ways passing by drawing nothing.
      EXPECT_GT(differing_pixels(masked->pixels(), before), 1000) << "the rings dotted the background";
    }
  }
}

TEST(RingMask, CompiledDotsAreThoseTheDrawingMakes) {
  // Works the dots out again with overflow-testing arithmetic and holds the compiled table to
  // them, dot for dot and ring end for ring end.
  const DrawnRingDots drawn = ring_dots_by_drawing(Int16Arith(Overflow::Test));
  const RingDots compiled = compiled_ring_dots();
  EXPECT_TRUE(std::equal(compiled.pixels.begin(), compiled.pixels.end(), drawn.pixels.begin(), drawn.pixels.end()));
  EXPECT_TRUE(std::equal(compiled.ring_ends.begin(), compiled.ring_ends.end(), drawn.ring_ends.begin(),
                         drawn.ring_ends.end()));
  ASSERT_FALSE(compiled.pixels.empty());
  // Dots are row-major screen indices, here row 160 and column 270; a ring_ends[0] of 1 means ring
  // 0 has that one dot.
  EXPECT_EQ(compiled.pixels[0], 160u * Screen::width + 270u) << "ring 0 falls on the picture centre alone";
  EXPECT_EQ(compiled.ring_ends[0], 1u);
}

}  // namespace
}  // namespace kalmur
