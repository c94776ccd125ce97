// The pattern file reader: the prompt, the header search and the samples,
// each cut into its fields by character position and handed on as a point.
#include "input/pattern_reader.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "geometry/conversion.h"
#include "platform/console/text.h"
#include "platform/system/failure.h"

namespace kalmur {

namespace {

// The header is the first item that starts with this word, exactly.
constexpr std::string_view header_word = "ANGLE";

// Where each field of a sample item stands: first position (1 = first)
// and length. Positions past the item's end read as blanks.
struct Field {
  int start, length;
  std::string_view of(std::string_view item) const {
    const auto first = static_cast<std::size_t>(start - 1);
    return first < item.size() ? item.substr(first, static_cast<std::size_t>(length)) : std::string_view{};
  }
};
constexpr Field vertical_angle_field{1, 10}, azimuth_field{15, 5}, first_level_field{28, 11},
    second_level_field{42, 8}, third_level_field{56, 8};

// Angles are whole degrees: the field's number rounded, halves to even.
std::int16_t angle_of(std::string_view item, Field field) {
  return round_to_int16(text_to_number(field.of(item)));
}

float level_of(std::string_view item, Field field) { return to_single(text_to_number(field.of(item))); }

// Reads items up to and including the header; false when the file ends
// without one. Every item before it goes to `free_text`.
template <class FreeText>
bool find_header(TextFile& file, Progress& progress, FreeText&& free_text) {
  while (true) {
    progress.check();
    const std::string_view item = file.read_item();
    if (substring(item, 1, 5) == header_word) return true;
    free_text(item);
    if (file.at_end()) return false;
  }
}

bool is_passed_over(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Text to number passes over blanks, tabs and line breaks anywhere, then
// takes a sign and a point before the first digit.
bool field_holds_a_number(std::string_view field) {
  std::size_t at = 0;
  // Takes the next character that is not passed over when `wanted` says so.
  const auto take_next_if = [&](auto wanted) {
    while (at < field.size() && is_passed_over(field[at])) ++at;
    const bool taken = at < field.size() && wanted(field[at]);
    if (taken) ++at;
    return taken;
  };
  take_next_if([](char c) { return c == '+' || c == '-'; });
  take_next_if([](char c) { return c == '.'; });
  return take_next_if([](char c) { return c >= '0' && c <= '9'; });
}

std::string_view total_level_field(std::string_view item) { return third_level_field.of(item); }

namespace {

// Without an exponent mark, a number is no larger than its digits make
// it: a level field's few digits always fit single precision.
bool has_exponent_mark(std::string_view field) {
  return std::any_of(field.begin(), field.end(), [](char c) {
    const char lower = static_cast<char>(c | 0x20);
    return lower == 'e' || lower == 'd';
  });
}

// The first and second levels draw nothing; they are read only for the
// failure a level beyond single precision gives.
void check_unused_level(std::string_view item, Field field) {
  static_assert(first_level_field.length < 38 && second_level_field.length < 38);
  if (has_exponent_mark(field.of(item))) level_of(item, field);
}

// A file's samples read before any becomes a point, and their peak.
struct SamplesAhead {
  bool header_found = false;
  std::vector<SampleItem> samples;
  std::optional<float> peak_db;
  bool samples_left_out = false;  // read for the peak alone
  std::exception_ptr failure;     // what ended the reading, where one did
};

struct SampleReader {
  TextFile& file;
  const Settings& settings;
  const Int16Arith& ints;
  ConversionMemory& memory;
  PointTable& points;
  Progress& progress;
  SamplesKept* kept;

  // One sample item becomes point n.
  void read_sample(std::int16_t n, Reading& reading) {
    progress.unit(n);
    make_point(n, read_sample_item(file.read_item()), reading);
  }

  // A sample read already becomes point n.
  void make_point(std::int16_t n, const SampleItem& sample, Reading& reading) {
    if (kept && kept->sample) kept->sample(sample);
    const std::int16_t radius = convert_and_store(settings, ints, memory, points, sample.vertical_angle_deg,
                                                  sample.azimuth_deg, sample.third_level_db, n);
    progress.show_count(n);
    reading.largest_radius = std::max(reading.largest_radius, radius);
    if (sample.holds_a_number) ++reading.samples_with_a_number;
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

  // The samples read ahead become points in turn, as they would have one
  // by one; the failure that ended their reading, if one did, comes where
  // it came in the file, at the sample after the last one read.
  Reading make_points(const SamplesAhead& ahead) {
    Reading reading;
    reading.header_found = true;
    std::int16_t n = 1;
    for (const SampleItem& sample : ahead.samples) {
      progress.unit(n);
      make_point(n, sample, reading);
      reading.point_count = n;
      n = ints.inc(n);
    }
    if (ahead.failure) {
      progress.unit(n);
      std::rethrow_exception(ahead.failure);
    }
    // The point table ends long before the samples kept: a point past it
    // has failed already.
    if (ahead.samples_left_out) throw std::logic_error("more samples than were read ahead");
    return reading;
  }
};

// More samples than a point number can count never become points: the
// ones after are read for the peak alone.
constexpr std::size_t most_samples_ahead = std::size_t{1} << 16;

// The samples after the header, read whole before any becomes a point,
// with their peak, as a pass that looks for the peak alone reads them:
// a failure ends the reading and is kept; a break ends the run.
SamplesAhead read_samples_ahead(TextFile& file, Progress& progress,
                                const std::function<void(std::string_view)>& free_text) {
  SamplesAhead ahead;
  try {
    ahead.header_found = find_header(file, progress, free_text);
    if (!ahead.header_found) return ahead;
    do {
      progress.check();
      const SampleItem sample = read_sample_item(file.read_item());
      ahead.peak_db = ahead.peak_db ? std::max(*ahead.peak_db, sample.third_level_db) : sample.third_level_db;
      if (ahead.samples.size() < most_samples_ahead) {
        ahead.samples.push_back(sample);
      } else {
        ahead.samples_left_out = true;
      }
    } while (!file.at_end());
  } catch (const Failure& failure) {
    if (failure.code() == ErrorCode::Break) throw;
    ahead.failure = std::current_exception();
  }
  return ahead;
}

}  // namespace

std::string_view sample_field(std::string_view item, SampleField field) {
  constexpr Field fields[] = {vertical_angle_field, azimuth_field, first_level_field, second_level_field,
                              third_level_field};
  return fields[static_cast<int>(field)].of(item);
}

bool sample_holds_a_number(std::string_view item) {
  for (Field field : {vertical_angle_field, azimuth_field, first_level_field, second_level_field, third_level_field}) {
    if (field_holds_a_number(field.of(item))) return true;
  }
  return false;
}

SampleItem read_sample_item(std::string_view item) {
  SampleItem sample{};
  sample.vertical_angle_deg = angle_of(item, vertical_angle_field);
  sample.azimuth_deg = angle_of(item, azimuth_field);
  check_unused_level(item, first_level_field);
  check_unused_level(item, second_level_field);
  sample.third_level_db = level_of(item, third_level_field);
  sample.holds_a_number = sample_holds_a_number(item);
  return sample;
}

Reading read_pattern(TextFile& file, const Settings& settings, const Int16Arith& ints, ConversionMemory& memory,
                     PointTable& points, Progress& progress, SamplesKept* kept) {
  // One item can run for gigabytes: the break is looked for at every
  // buffer of it too.
  file.on_each_buffer([&progress] { progress.check(); });
  Reading reading;
  const auto free_text = [kept](std::string_view item) {
    if (kept && kept->free_text) kept->free_text(item);
  };
  if (find_header(file, progress, free_text)) {
    reading = SampleReader{file, settings, ints, memory, points, progress, kept}.read_samples();
  }
  reading.line_feeds_alone = file.dropped_line_feeds();
  return reading;
}

Reading read_pattern_against_its_peak(TextFile& file, Settings& settings, const Int16Arith& ints,
                                     ConversionMemory& memory, PointTable& points, Progress& progress,
                                     SamplesKept* kept) {
  file.on_each_buffer([&progress] { progress.check(); });
  SamplesAhead ahead = read_samples_ahead(file, progress, [kept](std::string_view item) {
    if (kept && kept->free_text) kept->free_text(item);
  });
  settings.scale.peak_db = ahead.peak_db.value_or(0.0f);
  if (!ahead.header_found && ahead.failure) std::rethrow_exception(ahead.failure);
  Reading reading;
  if (ahead.header_found) reading = SampleReader{file, settings, ints, memory, points, progress, kept}.make_points(ahead);
  reading.line_feeds_alone = file.dropped_line_feeds();
  return reading;
}

SampleList read_sample_list(TextFile& file, Progress& progress,
                            const std::function<void(std::string_view)>& free_text) {
  file.on_each_buffer([&progress] { progress.check(); });
  SampleList list;
  list.header_found = find_header(file, progress, free_text);
  if (!list.header_found) return list;
  std::int64_t n = 1;
  do {
    progress.unit(n++);
    list.samples.push_back(read_sample_item(file.read_item()));
  } while (!file.at_end());
  return list;
}

std::optional<float> peak_level_db(TextFile& file, Progress& progress) {
  file.on_each_buffer([&progress] { progress.check(); });
  std::optional<float> peak;
  try {
    if (!find_header(file, progress, [](std::string_view) {})) return peak;
    do {
      progress.check();
      const float level_db = read_sample_item(file.read_item()).third_level_db;
      peak = peak ? std::max(*peak, level_db) : level_db;
    } while (!file.at_end());
  } catch (const Failure& failure) {
    if (failure.code() == ErrorCode::Break) throw;
  }
  return peak;
}

}  // namespace kalmur
