// The caption saved under a picture: lines of text in the console font
// (the file, its title, frequency, figures and scale) and, for a shaded
// picture, the level colours each labelled with the dB its band starts at.
#pragma once

#include <string>
#include <vector>

#include "platform/raster/screen.h"

namespace kalmur {

// One level colour of the bar: its attribute, and the dB below the peak
// where its band starts and ends (the lowest band runs on without end).
struct ColourBand {
  int attribute;
  double nearest_db;
  double farthest_db;
};

struct Caption {
  std::vector<std::string> lines;
  std::vector<ColourBand> bands;  // none: no colour bar
  int text_attribute = 15;        // an attribute that shows bright in the picture's palette
};

// Draws the caption at the top of `strip` (cleared first) and returns how
// many of its rows it takes. Lines longer than the screen is wide are cut.
int draw_caption_strip(Screen& strip, const Caption& caption);

}  // namespace kalmur
