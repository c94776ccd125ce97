// The pattern file reader: asks for the file, finds the header and turns
// every item after it into a sample.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/run_state.h"
#include "platform/text_file.h"

namespace kalmur {

// One sample's fields, cut by position from a sample item.
struct Sample {
  std::int16_t vertical_angle_deg;
  std::int16_t azimuth_deg;
  float first_level_db;
  float second_level_db;
  float third_level_db;
};

// Cuts and converts the five fields of a sample item.
Sample sample_from_item(std::string_view item);

// Prompts for the name, opens the file, then reads it.
void read_pattern_file(RunState& state);

// The reading itself, from an open file: the screen clear, the progress
// line, the header search and the samples.
void read_patterns_from(RunState& state, TextFile& file);

}  // namespace kalmur
