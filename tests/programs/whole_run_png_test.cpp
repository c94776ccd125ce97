// The whole program, headless, on a small pattern: the PNG it saves shows
// the surface in the level colours with the outline colour on its edges,
// the rings only where the background showed, and a clear scratch corner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "input/pattern_reader.h"
#include "order/depth_sort.h"
#include "render/palette.h"
#include "render/patch_renderer.h"
#include "tests/platform/files/png_decode.h"
#include "tests/support/test_run.h"

namespace kalmur::testing {
namespace {

// A sphere: every direction at 0 dB, rows of 37 azimuths, vertical angles
// 0 to 180 in steps of 10. Its picture is an ellipse of 160 by 120 pixels
// around the picture position of the origin, (272, 180).
std::string sphere_pattern() {
  std::string text = "A SPHERE\r\nANGLE      AZIM.                                  TOTAL\r\n";
  char line[80];
  for (int vertical_deg = 0; vertical_deg <= 180; vertical_deg += 10) {
    for (int azimuth_deg = 0; azimuth_deg <= 360; azimuth_deg += 10) {
      std::snprintf(line, sizeof line, "%-10d    %5d%36s%8.2f\r\n", vertical_deg, azimuth_deg, "", 0.0);
      text += line;
    }
  }
  return text;
}

struct Files {
  std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                 ("whole_run_png_" + std::to_string(::getpid()));
  std::string pattern = (folder / "sphere.pat").string();
  std::string png = (folder / "screen.png").string();
  Files() {
    std::filesystem::create_directories(folder);
    std::ofstream(pattern, std::ios::binary) << sphere_pattern();
  }
  ~Files() { std::filesystem::remove_all(folder); }
};

DecodedPng run_program_on(const Files& files) {
  const std::string command = "printf '%s\\n' '" + files.pattern + "' | KALMUR_DISPLAY=none KALMUR_SCREEN='" +
                              files.png + "' '" KALMUR_BINARY_DIR "/kalmur' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::optional<DecodedPng> png = decode_png(file_bytes(files.png));
  EXPECT_TRUE(png && png->width == Screen::width && png->height == Screen::height);
  return png ? *png : DecodedPng{};
}

// The same file drawn in memory up to the end of the surface, before the rings.
Screen surface_only(const Files& files) {
  TestRun run;
  const std::vector<std::uint8_t> bytes = file_bytes(files.pattern);
  read_and_sort(run.state, std::string(bytes.begin(), bytes.end()));
  run.console.text.clear_screen();
  set_up_palette(run.screen);
  paint_surface_of(run.state);
  return run.screen;
}

bool is_level_colour(int attribute) { return attribute >= first_level_attribute && attribute <= last_level_attribute; }

TEST(WholeRunPng, SurfaceOutlineRingsAndScratchCorner) {
  const Files files;
  const DecodedPng png = run_program_on(files);
  ASSERT_FALSE(png.pixels.empty());
  auto saved = [&](int x, int y) { return static_cast<int>(png.pixels[static_cast<std::size_t>(y) * png.width + x]); };

  // Inside the surface: level colours around the picture's centre.
  int level_pixels = 0;
  for (int y = 170; y <= 190; ++y) {
    for (int x = 262; x <= 282; ++x) level_pixels += is_level_colour(saved(x, y));
  }
  EXPECT_GT(level_pixels, 300) << "the middle of the sphere is painted";

  // Its edges: walking out from the centre along the middle row, the last
  // surface pixel on either side is followed by the outline colour.
  for (int direction : {-1, 1}) {
    int x = 272;
    while (x > 0 && x < Screen::width - 1 && saved(x + direction, 180) != background_attribute) x += direction;
    EXPECT_EQ(saved(x, 180), outline_attribute) << "edge towards " << direction;
    EXPECT_LT(std::abs(x - 272), 200);
  }

  // The rings: every pixel the surface left changed only where it was
  // background, and only to the ring colour. The report rows at the bottom
  // are text, not picture.
  const Screen before_rings = surface_only(files);
  const int first_report_row = 22 * 16;
  for (int y = 0; y < first_report_row; ++y) {
    for (int x = 0; x < Screen::width; ++x) {
      const int before = before_rings.read_pixel(x, y);
      if (before != background_attribute) {
        ASSERT_EQ(saved(x, y), before) << "a ring dot covered the picture at " << x << "," << y;
      } else if (saved(x, y) != background_attribute) {
        ASSERT_EQ(saved(x, y), outline_attribute) << "at " << x << "," << y;
      }
    }
  }

  // The scratch corner: after the last patch nothing of it is left.
  for (int y = 400; y < Screen::height; ++y) {
    for (int x = 0; x < 200; ++x) ASSERT_EQ(before_rings.read_pixel(x, y), background_attribute) << x << "," << y;
  }
  for (int y = 460; y < Screen::height; ++y) {
    for (int x = 0; x < 200; ++x) {
      ASSERT_TRUE(saved(x, y) == background_attribute || saved(x, y) == outline_attribute) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace kalmur::testing
