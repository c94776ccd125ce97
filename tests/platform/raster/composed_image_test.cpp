// Screens put together: each placed where it is asked, its rows counted
// from its top, and what falls outside the picture left out on every side.
#include "platform/raster/composed_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalmur {
namespace {

// The pixels as rows of digits: '.' for 0.
std::vector<std::string> rows_of(const ComposedImage& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height(); ++y) {
    std::string row;
    for (int x = 0; x < image.width(); ++x) {
      row += image.pixel(x, y) == 0 ? '.' : static_cast<char>('0' + image.pixel(x, y));
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(ComposedImage, PlacesTheTopRowsOfAScreenAndCutsWhatFallsOutside) {
  // Attribute 1 + y in the screen's top left 3 x 3, its column 639 all 9.
  Screen screen;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < 3 && y < 3; ++x) screen.set_pixel(x, y, 1 + y);
    screen.set_pixel(Screen::width - 1, y, 9);
  }
  struct Case {
    int rows, x, y;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {2, 1, 1, {"......", ".111..", ".222..", "......"}},
      {Screen::height, -1, -1, {"22....", "33....", "......", "......"}},
      {Screen::height, 6 - Screen::width, 2, {"......", "......", ".....9", ".....9"}},
      {0, 0, 0, {"......", "......", "......", "......"}},
      {3, 6, 0, {"......", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    ComposedImage image(6, 4, startup_palette());
    image.place(screen, c.rows, c.x, c.y);
    EXPECT_EQ(rows_of(image), c.expected) << c.rows << " rows at " << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace kalmur
