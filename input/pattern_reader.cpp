// The pattern file reader: the prompt, the header search and the samples,
// each cut into its fields by character position and handed on as a point.
#include "input/pattern_reader.h"

#include "geometry/conversion.h"
#include "platform/text.h"

namespace kalmur {

namespace {

// The header is the first item that starts with this word, exactly.
constexpr std::string_view header_word = "ANGLE";

// Angles are whole degrees: the field's number rounded, halves to even.
std::int16_t angle_field(std::string_view item, int start, int length) {
  return round_to_int16(text_to_number(substring(item, start, length)));
}

float level_field(std::string_view item, int start, int length) {
  return to_single(text_to_number(substring(item, start, length)));
}

// Reads items up to and including the header; false when the file ends
// without one.
bool find_header(RunState& state, TextFile& file) {
  while (true) {
    state.step();
    std::string item = file.read_item();
    state.step();
    if (substring(item, 1, 5) == header_word) return true;
    state.step();
    if (file.at_end()) return false;
  }
}

// One sample item becomes point number next_point_number, counted on row 1.
void read_sample(RunState& state, TextFile& file) {
  std::int16_t n = state.next_point_number;
  state.at(n);
  state.step();
  std::string item = file.read_item();
  state.step();
  Sample sample = sample_from_item(item);
  convert_and_store(state, sample.vertical_angle_deg, sample.azimuth_deg, sample.third_level_db, n);
  state.step();
  state.console.locate(1, 22);
  state.step();
  state.console.print_integer(n);
  state.console.present();
  state.step();
  state.next_point_number = state.ints.inc(n);
}

// Every item after the header is a sample; the end test comes only after a
// sample, so the item after the header is always read.
void read_samples(RunState& state, TextFile& file) {
  state.step();
  state.next_point_number = 1;
  do {
    read_sample(state, file);
    state.step();
  } while (!file.at_end());
}

}  // namespace

Sample sample_from_item(std::string_view item) {
  Sample sample{};
  sample.vertical_angle_deg = angle_field(item, 1, 10);
  sample.azimuth_deg = angle_field(item, 15, 5);
  sample.first_level_db = level_field(item, 28, 11);
  sample.second_level_db = level_field(item, 42, 8);
  sample.third_level_db = level_field(item, 56, 8);
  return sample;
}

void read_pattern_file(RunState& state) {
  state.step();
  std::string name = state.console.prompted_input("FILE TO PLOT");
  state.step();
  TextFile file = TextFile::open_for_input(name);
  read_patterns_from(state, file);
}

void read_patterns_from(RunState& state, TextFile& file) {
  state.step();
  state.console.clear_screen();
  state.step();
  state.console.locate(1, 1);
  state.step();
  state.console.print("Reading point number:");
  state.step();
  state.largest_radius = 0;
  if (find_header(state, file)) read_samples(state, file);
  state.step();
  file.close();
}

}  // namespace kalmur
