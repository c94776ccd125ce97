// The pattern file reader: the prompt, the header search and the samples,
// each cut into its fields by character position and handed on as a point.
#include "input/pattern_reader.h"

#include <algorithm>
#include <string>
#include <utility>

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
bool find_header(TextFile& file, Progress& progress) {
  while (true) {
    progress.check();
    const std::string item = file.read_item();
    if (substring(item, 1, 5) == header_word) return true;
    if (file.at_end()) return false;
  }
}

struct SampleReader {
  TextFile& file;
  const Settings& settings;
  const Int16Arith& ints;
  PointTable& points;
  Progress& progress;

  // One sample item becomes point n.
  void read_sample(std::int16_t n, Reading& reading) {
    progress.unit(n);
    const std::string item = file.read_item();
    const Sample sample = sample_from_item(item);
    const std::int16_t radius = convert_and_store(settings, ints, points, sample.vertical_angle_deg,
                                                  sample.azimuth_deg, sample.third_level_db, n);
    progress.show_count(n);
    reading.largest_radius = std::max(reading.largest_radius, radius);
    if (sample_holds_a_number(item)) ++reading.samples_with_a_number;
  }

  // Every item after the header is a sample; the end test comes only after
  // a sample, so the item after the header is always read.
  Reading read_samples() {
    Reading reading;
    reading.header_found = true;
    std::int16_t n = 1;
    do {
      read_sample(n, reading);
      reading.point_count = n;
      n = ints.inc(n);
    } while (!file.at_end());
    return reading;
  }
};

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

bool sample_holds_a_number(std::string_view item) {
  constexpr std::pair<int, int> fields[] = {{1, 10}, {15, 5}, {28, 11}, {42, 8}, {56, 8}};
  for (auto [start, length] : fields) {
    std::string field(substring(item, start, length));
    // Text to number passes over these anywhere, then takes a sign.
    std::erase_if(field, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    std::string_view rest = field;
    if (rest.starts_with('+') || rest.starts_with('-')) rest.remove_prefix(1);
    if (rest.starts_with('.')) rest.remove_prefix(1);
    if (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') return true;
  }
  return false;
}

Reading read_pattern(TextFile& file, const Settings& settings, const Int16Arith& ints, PointTable& points,
                     Progress& progress) {
  // One item can run for gigabytes: the break is looked for at every
  // buffer of it too.
  file.on_each_buffer([&progress] { progress.check(); });
  Reading reading;
  if (find_header(file, progress)) reading = SampleReader{file, settings, ints, points, progress}.read_samples();
  reading.line_feeds_alone = file.dropped_line_feeds();
  return reading;
}

}  // namespace kalmur
