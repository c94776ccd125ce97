// The caption strip: lines of text a glyph height apart, long ones carried
// on under their value, and the colour bar's boxes in band order.
#include "render/caption_strip.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/console/console_font.h"

namespace kalmur::testing {
namespace {

// Whether the glyph of `code` is drawn at (x, y) in `attribute` over 0.
bool glyph_at(const Screen& screen, int x, int y, char code, int attribute) {
  const ConsoleFont::Glyph& glyph = console_font().glyph(static_cast<std::uint8_t>(code));
  for (int row = 0; row < ConsoleFont::glyph_height; ++row) {
    for (int column = 0; column < ConsoleFont::glyph_width; ++column) {
      const bool set = (glyph[row] << column & 0x80) != 0;
      if (screen.read_pixel(x + column, y + row) != (set ? attribute : 0)) return false;
    }
  }
  return true;
}

TEST(CaptionStrip, LinesAGlyphApartAndALongLineCarriedOnUnderItsValue) {
  Screen strip;
  strip.filled_box(0, 0, 639, 479, 9);  // cleared first
  // 78 characters fit between the margins: the word that would pass them
  // goes to the next line, 17 columns in.
  const std::string long_line = "peak             " + std::string(56, 'x') + " Qwerty";
  const int rows = draw_caption_strip(strip, {{"A", long_line, "B"}, {}, 3});
  EXPECT_EQ(rows, 8 + 4 * 16 + 8);
  EXPECT_TRUE(glyph_at(strip, 8, 8, 'A', 3));
  EXPECT_TRUE(glyph_at(strip, 8, 24, 'p', 3));
  EXPECT_TRUE(glyph_at(strip, 8 + 17 * 8, 40, 'Q', 3));
  EXPECT_TRUE(glyph_at(strip, 8, 56, 'B', 3));
  EXPECT_EQ(strip.read_pixel(639, 479), 0);
}

TEST(CaptionStrip, TheColourBarShowsEachBandsColourLabelledWhereItStarts) {
  const double endless = std::numeric_limits<double>::infinity();
  const std::vector<ColourBand> bands = {{6, 5, endless}, {10, 1, 5}, {15, 0, 1}};
  Screen strip;
  const int rows = draw_caption_strip(strip, {{}, bands, 3});
  // Under the bar's heading line, three boxes 208 pixels apart.
  const int box_top = 8 + 8 + 16 + 2;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    EXPECT_EQ(strip.read_pixel(8 + static_cast<int>(i) * 208 + 100, box_top + 8), bands[i].attribute) << i;
  }
  EXPECT_TRUE(glyph_at(strip, 8, box_top + 18, '<', 3));
  EXPECT_TRUE(glyph_at(strip, 8 + 208, box_top + 18, '-', 3));
  EXPECT_TRUE(glyph_at(strip, 8 + 416, box_top + 18, '0', 3));
  EXPECT_EQ(rows, box_top + 18 + 16 + 8);
}

}  // namespace
}  // namespace kalmur::testing
