// Image get and put at every width across a few plane bytes: the rows are
// packed eight pixels at a time, so the widths that end inside a byte, on
// its edge and one past it are where a fault would show.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/raster/screen.h"

namespace kalmur {
namespace {

struct Rectangle {
  int left, top, w, h;
};

void fill_randomly(Screen& screen, const Rectangle& area, std::mt19937& random) {
  std::uniform_int_distribution<int> attribute(0, 15);
  for (int y = area.top - 1; y <= area.top + area.h; ++y) {
    for (int x = area.left - 1; x <= area.left + area.w; ++x) screen.set_pixel(x, y, attribute(random));
  }
}

// Sets every bit past the last pixel of each plane byte of every row.
void set_padding_bits(std::vector<std::uint8_t>& buffer, int w, int h) {
  const int plane_bytes = (w + 7) / 8;
  const int padding = plane_bytes * 8 - w;
  for (int plane_row = 0; plane_row < 4 * h; ++plane_row) {
    buffer[4 + static_cast<std::size_t>(plane_row + 1) * plane_bytes - 1] |= static_cast<std::uint8_t>((1 << padding) - 1);
  }
}

TEST(ScreenImageWidths, PutOrsExactlyTheImageAtEveryWidth) {
  std::mt19937 random(17);
  for (int w = 1; w <= 26; ++w) {
    for (int h : {1, 3}) {
      Screen screen;
      const Rectangle source{33, 40, w, h}, target{101, 300, w, h};
      fill_randomly(screen, source, random);
      fill_randomly(screen, target, random);
      const Screen before = screen;
      std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Screen::image_size(w, h)), 0xFF);
      screen.get_image(source.left, source.top, source.left + w - 1, source.top + h - 1, buffer);
      set_padding_bits(buffer, w, h);
      screen.put_image_or(target.left, target.top, buffer);
      for (int y = target.top - 1; y <= target.top + h; ++y) {
        for (int x = target.left - 1; x <= target.left + w; ++x) {
          const bool inside = x >= target.left && x < target.left + w && y >= target.top && y < target.top + h;
          const int from_image = inside ? before.read_pixel(x - target.left + source.left, y - target.top + source.top) : 0;
          ASSERT_EQ(screen.read_pixel(x, y), before.read_pixel(x, y) | from_image) << w << " x " << h << " at " << x << "," << y;
        }
      }
    }
  }
}

// The bits past the last pixel of a row come out 0.
TEST(ScreenImageWidths, GetLeavesThePaddingBitsClear) {
  Screen screen;
  screen.filled_box(0, 0, 40, 3, 15);
  for (int w = 1; w <= 17; ++w) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Screen::image_size(w, 2)), 0xFF);
    screen.get_image(0, 0, w - 1, 1, buffer);
    const int plane_bytes = (w + 7) / 8;
    const std::uint8_t last_byte = static_cast<std::uint8_t>(0xFF00 >> (w - (plane_bytes - 1) * 8));
    for (int plane_row = 0; plane_row < 8; ++plane_row) {
      for (int byte = 0; byte < plane_bytes; ++byte) {
        const std::uint8_t expected = byte + 1 < plane_bytes ? 0xFF : last_byte;
        ASSERT_EQ(buffer[4 + static_cast<std::size_t>(plane_row * plane_bytes + byte)], expected) << w;
      }
    }
  }
}

}  // namespace
}  // namespace kalmur
