// The parts of an antenna modelling engine's output listing that make a
// pattern file: the deck's comment lines, and every radiation pattern table
// with the frequency it was computed at.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kalmur::convert {

// One direction of a pattern table: the angles and the three power gains.
struct PatternSample {
  double theta_deg = 0;   // 0 straight up, 90 in the horizontal plane
  double phi_deg = 0;     // azimuth
  double first_db = 0;    // vertical (or major-axis) gain
  double second_db = 0;   // horizontal (or minor-axis) gain
  double total_db = 0;
};

struct PatternTable {
  int title_line = 0;          // where its title stands in the listing
  double frequency_mhz = 0;    // 0 when no frequency came before it
  std::array<std::string, 3> gain_names;  // the column headings, "VERTC" ...
  std::vector<PatternSample> samples;     // in the listing's order
};

struct Listing {
  std::vector<std::string> comments;  // as the engine echoes the deck's comment cards
  std::vector<PatternTable> tables;
  int line_count = 0;
};

// Throws ConversionError for text that is not such a listing, a table the
// listing ends inside of, or a number that does not parse.
Listing parse_listing(std::string_view text);

}  // namespace kalmur::convert
