// Text drawn a pixel at a time, so that it can sit anywhere.
#include "platform/console/font_text.h"

#include "platform/console/console_font.h"

namespace kalmur {

// Each character moves x on by one glyph width, so a code with no glyph leaves a blank gap.
void draw_font_text(Screen& screen, int x, int y, std::string_view text, int attribute) {
  const ConsoleFont& font = console_font();
  for (const char character : text) {
    const ConsoleFont::Glyph& glyph = font.glyph(static_cast<std::uint8_t>(character));
    for (int row = 0; row < ConsoleFont::glyph_height; ++row) {
      for (int column = 0; column < ConsoleFont::glyph_width; ++column) {
        // The shift brings the column's pixel to bit 7, so a row byte of 0x81 lights columns 0 and
        // 7; pixels are clipped one by one.
        if ((glyph[row] << column & 0x80) != 0 && Screen::on_screen(x + column, y + row)) {
          screen.set_pixel(x + column, y + row, attribute);
        }
      }
    }
    x += ConsoleFont::glyph_width;
  }
}

// Counts bytes, eight pixels each: "abc" gives 24.
int font_text_width(std::string_view text) { return static_cast<int>(text.size()) * ConsoleFont::glyph_width; }

}  // namespace kalmur
