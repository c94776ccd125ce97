// The caption's layout: a margin, a line of text every glyph height, the
// colour bar last.
#include "render/caption_strip.h"

#include <cmath>
#include <cstdio>

#include "platform/console/console_font.h"
#include "platform/console/font_text.h"

namespace kalmur {

namespace {

constexpr int margin = 8;
constexpr int line_height = ConsoleFont::glyph_height;
// What fits between the margins.
constexpr std::size_t line_characters = (Screen::width - 2 * margin) / ConsoleFont::glyph_width;
// A line that goes on below itself starts under the value of a
// "name  value" line.
constexpr std::size_t continued_indent = 17;

// The line in pieces that fit, each broken at its last blank that leaves a
// piece that fits; a word longer than a line is cut.
std::vector<std::string> wrapped(std::string line) {
  std::vector<std::string> pieces;
  while (line.size() > line_characters) {
    std::size_t cut = line.rfind(' ', line_characters);
    if (cut == std::string::npos || cut <= continued_indent) cut = line_characters;
    pieces.push_back(line.substr(0, cut));
    const std::size_t rest = line.find_first_not_of(' ', cut);
    line = std::string(continued_indent, ' ') + (rest == std::string::npos ? "" : line.substr(rest));
  }
  pieces.push_back(line);
  return pieces;
}
constexpr int box_height = 16;

// "0", "-0.5", "-5" above: where each band starts.
std::string band_label(const ColourBand& band) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", band.nearest_db == 0 ? 0.0 : -band.nearest_db);
  return std::isinf(band.farthest_db) ? std::string("<") + text : std::string(text);
}

// Boxes side by side, the lowest band leftmost, each labelled under it.
int draw_colour_bar(Screen& strip, const Caption& caption, int y) {
  draw_font_text(strip, margin, y, "level colours, dB below the peak where each band starts:",
                 caption.text_attribute);
  y += line_height + 2;
  const int count = static_cast<int>(caption.bands.size());
  const int box_width = (Screen::width - 2 * margin) / count;
  for (int i = 0; i < count; ++i) {
    const ColourBand& band = caption.bands[static_cast<std::size_t>(i)];
    const int left = margin + i * box_width;
    strip.filled_box(left, y, left + box_width - 3, y + box_height - 1, band.attribute);
    draw_font_text(strip, left, y + box_height + 2, band_label(band), caption.text_attribute);
  }
  return y + box_height + 2 + line_height;
}

}  // namespace

int draw_caption_strip(Screen& strip, const Caption& caption) {
  strip.clear();
  int y = margin;
  for (const std::string& line : caption.lines) {
    for (const std::string& piece : wrapped(line)) {
      draw_font_text(strip, margin, y, piece, caption.text_attribute);
      y += line_height;
    }
  }
  if (!caption.bands.empty()) y = draw_colour_bar(strip, caption, y + margin);
  return y + margin;
}

}  // namespace kalmur
