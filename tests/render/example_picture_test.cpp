// The example pattern files drawn from reading to the rings in both
// programs: every patch's scratch colour is covered by its outline, the
// surface shows, and kalmur1 shows the same surface ten rows lower. A
// failing picture is saved beside the build for a person to look at.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "input/pattern_reader.h"
#include "order/depth_sort.h"
#include "platform/files/screen_file.h"
#include "render/palette.h"
#include "render/patch_renderer.h"
#include "render/reference_rings.h"
#include "driver/main_sequence.h"
#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::TestRun;

void draw_example(TestRun& run) { run_main_sequence(run.state, {.break_checking_command = false}); }

std::string typed_name(const std::string& example) {
  return std::string(KALMUR_SOURCE_DIR) + "/examples/" + example + "\n";
}

void save_for_a_person(const Screen& screen, const std::string& name) {
  const std::string path = std::string(KALMUR_BINARY_DIR) + "/" + name + ".png";
  std::ofstream file(path, std::ios::binary);
  write_png(screen, [&](std::span<const std::uint8_t> bytes) {
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  });
  ADD_FAILURE() << "picture saved to " << path;
}

bool is_level_colour(int attribute) { return attribute >= first_level_attribute; }

struct Counts {
  int surface = 0;       // level colours
  int other_colours = 0;  // neither background, outline nor level colour
};

Counts count_colours(const Screen& screen) {
  Counts counts;
  for (std::uint8_t pixel : screen.pixels()) {
    counts.surface += is_level_colour(pixel);
    counts.other_colours += pixel != background_attribute && pixel != outline_attribute && !is_level_colour(pixel);
  }
  return counts;
}

// Surface pixels of kalmur1 that are not those of kalmur shifted down by 10 rows.
int unshifted_surface_pixels(const Screen& kalmur, const Screen& kalmur1) {
  int differing = 0;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) {
      bool above = y >= 10 && is_level_colour(kalmur.read_pixel(x, y - 10));
      differing += is_level_colour(kalmur1.read_pixel(x, y)) != above;
    }
  }
  return differing;
}

TEST(ExamplePicture, EveryExampleDrawsItsSurfaceInBothPrograms) {
  // About three quarters of the surface pixels each picture shows.
  struct Case { const char* example; int least_surface_pixels; };
  const Case cases[] = {{"dipole_free_space.pat", 30000},   {"dipole_over_ground.pat", 11000},
                        {"vertical_over_ground.pat", 25000}, {"three_element_array.pat", 12000},
                        {"phased_verticals.pat", 3300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    TestRun kalmur(kalmur_program(), typed_name(c.example));
    TestRun kalmur1(kalmur1_program(), typed_name(c.example));
    draw_example(kalmur);
    draw_example(kalmur1);
    const Counts counts = count_colours(kalmur.screen);
    EXPECT_GE(counts.surface, c.least_surface_pixels);
    EXPECT_EQ(counts.other_colours, 0);
    EXPECT_EQ(count_colours(kalmur1.screen).other_colours, 0);
    EXPECT_EQ(unshifted_surface_pixels(kalmur.screen, kalmur1.screen), 0);
    if (::testing::Test::HasFailure()) {
      save_for_a_person(kalmur.screen, std::string("kalmur_") + c.example);
      save_for_a_person(kalmur1.screen, std::string("kalmur1_") + c.example);
      return;
    }
  }
}

}  // namespace
}  // namespace kalmur
