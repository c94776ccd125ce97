// Reading a PSF1 console font: glyphs found through the unicode table, and
// the embedded font covering the characters the program prints.
#include "platform/console/console_font.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kalmur::testing {
namespace {

// A PSF1 font of 256 glyphs where glyph g has every row g, and a unicode
// table given per glyph (glyphs not listed map to nothing).
std::vector<std::uint8_t> small_font(const std::vector<std::vector<std::uint16_t>>& table) {
  std::vector<std::uint8_t> psf = {0x36, 0x04, 0x02, 16};
  for (int glyph = 0; glyph < 256; ++glyph) psf.insert(psf.end(), 16, static_cast<std::uint8_t>(glyph));
  for (int glyph = 0; glyph < 256; ++glyph) {
    std::vector<std::uint16_t> entries = glyph < static_cast<int>(table.size()) ? table[glyph] : std::vector<std::uint16_t>{};
    entries.push_back(0xFFFF);
    for (std::uint16_t entry : entries) {
      psf.push_back(static_cast<std::uint8_t>(entry & 0xFF));
      psf.push_back(static_cast<std::uint8_t>(entry >> 8));
    }
  }
  return psf;
}

TEST(ConsoleFont, GlyphsComeThroughTheUnicodeTable) {
  // Glyph 1 shows 'A' and U+0391; glyph 2 shows 'B' only inside a sequence;
  // glyph 3 shows 'B' and 0xE9; glyph 4 repeats 'A', which glyph 1 has.
  ConsoleFont font(small_font({{}, {'A', 0x0391}, {0xFFFE, 'B', 0x0301}, {'B', 0xE9}, {'A'}}));
  struct Case {
    std::uint8_t code;
    bool present;
    std::uint8_t row_value;
  };
  const Case cases[] = {{'A', true, 1}, {'B', true, 3}, {0xE9, true, 3}, {'C', false, 0}, {0, false, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(font.has_glyph(c.code), c.present) << int(c.code);
    EXPECT_EQ(font.glyph(c.code)[7], c.row_value) << int(c.code);
  }
}

TEST(ConsoleFont, RejectsWhatIsNoUsableFont) {
  std::vector<std::uint8_t> good = small_font({});
  std::vector<std::uint8_t> wrong_magic = good, wrong_height = good, no_table = good;
  wrong_magic[0] = 0x72;
  wrong_height[3] = 8;
  no_table[2] = 0;
  std::vector<std::uint8_t> cut_short(good.begin(), good.begin() + 1000);
  for (const auto& bytes : {wrong_magic, wrong_height, no_table, cut_short}) {
    EXPECT_THROW(ConsoleFont{bytes}, std::invalid_argument);
  }
}

TEST(ConsoleFont, EmbeddedFontHasEveryPrintableCharacter) {
  const ConsoleFont& font = console_font();
  for (int code = 32; code <= 126; ++code) EXPECT_TRUE(font.has_glyph(static_cast<std::uint8_t>(code))) << code;
  for (int code = 0xA0; code <= 0xFF; ++code) EXPECT_TRUE(font.has_glyph(static_cast<std::uint8_t>(code))) << code;
  const ConsoleFont::Glyph blank{};
  EXPECT_EQ(font.glyph(' '), blank);
  EXPECT_NE(font.glyph('A'), blank);
  EXPECT_NE(font.glyph('A'), font.glyph('B'));
}

}  // namespace
}  // namespace kalmur::testing
