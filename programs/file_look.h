// A look at the pattern file beside the reading, for the notices that tell
// a user why a run failed or drew nothing and what to do: the reader keeps
// to its item rules, which hide most mistakes (a level of "nan" reads as
// 0, a decimal comma ends an item), so the file is looked at again as
// lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalmur {

struct FileLook {
  bool folder = false;
  bool empty = false;
  bool utf16 = false;
  bool line_feeds_alone = false;   // line feeds, none with a CR before it
  bool nec_deck = false;           // geometry and program cards (GW, EX, RP, EN)
  bool nec_listing = false;        // the engine's output listing
  bool header_found = false;
  int sample_lines = 0;            // lines after the header that are not blank
  int level_too_large_line = 0;    // the first level field above what a point can store
  double level_too_large_db = 0;
  int whitespace_columns_line = 0; // the first sample line whose fields stand apart from their columns
  int decimal_comma_line = 0;      // the first number written with a comma
  std::vector<int> level_not_a_number_lines;  // the first few
  int level_not_a_number_count = 0;
};

// The largest level a point can store, in dB: the amplitude 10^(L/20)/6
// times the full scale must round to a 16-bit integer.
double largest_storable_level_db();

// Reads at most the first few megabytes of the file (a pattern file is
// far smaller); a file that cannot be read gives an empty look, a folder
// one that says so.
FileLook look_at_file(const std::string& path);
FileLook look_at_bytes(std::string_view bytes);

// "FILE.pat" for "FILE.out" or "FILE.nec": the name the converter's output
// is suggested under.
std::string with_extension(std::string_view name, std::string_view extension);

}  // namespace kalmur
