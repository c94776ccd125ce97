// The pattern file: a few lines of free text that say where the pattern
// came from, ending in the label lines (figures/pattern_labels.h), the
// ANGLE header, and one sample a line at the fixed
// character positions the programs read, every line ending in CR LF.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "convert/pattern/grid.h"

namespace kalmur::convert {

enum class LevelScale {
  RelativeToLargest,  // 0 dB at the largest total gain
  Dbi,                // as the engine gives them
};

struct PatternDescription {
  std::vector<std::string> comments;
  std::string source_name;
  int table_number = 1;
  double frequency_mhz = 0;
  std::array<std::string, 3> gain_names;
  GainKind gain = GainKind::Power;
  double largest_total_dbi = 0;
  LevelScale scale = LevelScale::RelativeToLargest;
  int turn_deg = 0;
  // With levels in dB: 0 dB stands at the largest total gain of the whole
  // listing (this gain, in dBi), not at the table's own.
  std::optional<double> sweep_zero_db_at_dbi;
};

// Throws ConversionError when a level is too wide for its columns.
std::string pattern_file_text(const PatternGrid& grid, const PatternDescription& description);

}  // namespace kalmur::convert
