// The console font: 8 x 16 glyphs read from the PSF font that the build
// embeds, looked up by character code.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kalmur {

class ConsoleFont {
 public:
  static constexpr int glyph_width = 8;
  static constexpr int glyph_height = 16;
  // One byte a pixel row, the leftmost pixel in the high bit.
  using Glyph = std::array<std::uint8_t, glyph_height>;

  // Reads a PSF1 font of 8 x 16 glyphs with a unicode table. A character
  // code is taken as its Latin-1 code point (codes 32 to 126 are ASCII);
  // a code the font has no glyph for shows blank. std::invalid_argument
  // when the bytes are not such a font.
  explicit ConsoleFont(std::span<const std::uint8_t> psf);

  const Glyph& glyph(std::uint8_t code) const { return glyphs_[code]; }
  bool has_glyph(std::uint8_t code) const { return present_[code]; }

 private:
  std::array<Glyph, 256> glyphs_{};
  std::array<bool, 256> present_{};
};

// The font embedded in the program, read once.
const ConsoleFont& console_font();

}  // namespace kalmur
