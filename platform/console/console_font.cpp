// Reading the embedded PSF1 console font. Its glyphs are in the font's own
// order; the unicode table after them says which characters each shows.
#include "platform/console/console_font.h"

#include <algorithm>
#include <stdexcept>
#include <string>

// The font bytes the build embeds and their count; console_font reads them once.
extern const std::uint8_t console_font_psf[];
extern const std::size_t console_font_psf_size;

namespace kalmur {

namespace {

// A font's first two bytes must be these; byte 2 holds the mode bits and byte 3 the glyph height.
constexpr std::uint8_t psf1_magic[2] = {0x36, 0x04};
constexpr std::uint8_t psf1_mode_512 = 0x01;
constexpr std::uint8_t psf1_mode_has_table = 0x02;
constexpr std::size_t psf1_header_size = 4;
// In the unicode table, this entry starts a multi-code-point sequence and the next one ends a
// glyph's entries.
constexpr std::uint16_t table_sequence_start = 0xFFFE;
constexpr std::uint16_t table_glyph_end = 0xFFFF;

[[noreturn]] void reject(const char* why) { throw std::invalid_argument(std::string("console font: ") + why); }

std::size_t glyph_count_of(std::span<const std::uint8_t> psf) {
  if (psf.size() < psf1_header_size || psf[0] != psf1_magic[0] || psf[1] != psf1_magic[1]) reject("not a PSF1 font");
  if (psf[3] != ConsoleFont::glyph_height) reject("glyphs are not 16 rows high");
  if (!(psf[2] & psf1_mode_has_table)) reject("no unicode table");
  // Anything else is rejected before the table is read.
  return (psf[2] & psf1_mode_512) ? 512 : 256;
}

// Low byte first: the bytes 0x41, 0x00 give 0x0041.
std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

ConsoleFont::ConsoleFont(std::span<const std::uint8_t> psf) {
  std::size_t glyph_count = glyph_count_of(psf);
  // The table starts after the header and the glyphs: 256 glyphs give 4 + 256 * 16 = 4100.
  std::size_t table = psf1_header_size + glyph_count * glyph_height;
  if (psf.size() < table) reject("glyphs cut short");
  std::size_t glyph = 0;
  bool in_sequence = false;  // characters made of several code points map to nothing here
  // Stops at the bytes' end or after the last glyph's end marker; an odd trailing byte is never
  // read.
  for (std::size_t at = table; at + 1 < psf.size() && glyph < glyph_count; at += 2) {
    std::uint16_t code_point = read_u16(psf, at);
    if (code_point == table_glyph_end) {
      ++glyph;
      in_sequence = false;
    } else if (code_point == table_sequence_start) {
      in_sequence = true;
    } else if (!in_sequence && code_point < 256 && !present_[code_point]) {
      const std::uint8_t* rows = &psf[psf1_header_size + glyph * glyph_height];
      std::copy(rows, rows + glyph_height, glyphs_[code_point].begin());
      present_[code_point] = true;
    }
  }
}

const ConsoleFont& console_font() {
  // Built on the first call; a bad font throws from that call.
  static const ConsoleFont font(std::span<const std::uint8_t>(console_font_psf, console_font_psf_size));
  return font;
}

}  // namespace kalmur
