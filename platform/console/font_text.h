// Text in the console font at any pixel position on a screen, over what
// is there: the labels of a plot and the lines of a caption, which do not
// sit in the console's text cells.
#pragma once

#include <string_view>

#include "platform/raster/screen.h"

namespace kalmur {

// Draws the glyphs' set pixels in `attribute`, the top-left corner of the
// first glyph at (x, y); what falls off the screen is left out.
void draw_font_text(Screen& screen, int x, int y, std::string_view text, int attribute);

// The width in pixels the text takes.
int font_text_width(std::string_view text);

}  // namespace kalmur
