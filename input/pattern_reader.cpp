// The pattern file reader: the prompt, the header search and the samples,
// each cut into its fields by character position and handed on as a point.
#include "input/pattern_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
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

float level_of(std::string_view item, Field field) { return to_single(text_to_number(field.of(item))); }

// A plain field's digits make a whole number below 10^15 and its point a
// power of ten up to 10^15, both exact in a double: the one division
// rounds the decimal once, to nearest, as text to number does.
constexpr std::array<double, 16> powers_of_ten = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr int most_plain_digits = 15;

// The plain field, or false where it needs the full reading.
bool read_plain_field(std::string_view field, FieldNumber& number) {
  const char* at = field.data();
  const char* const end = at + field.size();
  while (at < end && *at == ' ') ++at;
  if (at == end) {
    number = {0.0, false};
    return true;
  }
  const bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  std::uint64_t whole = 0;
  int digits = 0;
  int fraction_digits = -1;  // none before the point
  for (; at < end; ++at) {
    const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
    if (digit < 10) {
      whole = whole * 10 + digit;
      ++digits;
      fraction_digits += fraction_digits >= 0;
    } else if (*at == '.' && fraction_digits < 0) {
      fraction_digits = 0;
    } else {
      break;
    }
  }
  while (at < end && *at == ' ') ++at;
  if (at != end || digits == 0 || digits > most_plain_digits) return false;
  // A digit stands after the sign, or after a point right after it: the
  // field holds a number.
  if (whole == 0) {
    number = {0.0, true};
    return true;
  }
  const auto power = static_cast<std::size_t>(std::max(fraction_digits, 0));
  const double value = static_cast<double>(whole) / powers_of_ten[power];
  number = {negative ? -value : value, true};
  return true;
}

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
  SampleItemReader items{};

  // One sample item becomes point n.
  void read_sample(std::int16_t n, Reading& reading) {
    progress.unit(n);
    make_point(n, items.read(file.read_item()), reading);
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
    SampleItemReader items;
    do {
      progress.check();
      const SampleItem sample = items.read(file.read_item());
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

FieldNumber field_number(std::string_view field) {
  FieldNumber number;
  if (read_plain_field(field, number)) return number;
  return {text_to_number(field), field_holds_a_number(field)};
}

// Each field is read once. Every failure of a sample is an "Overflow", so
// the order the fields are read in shows nowhere.
SampleItem read_sample_item(std::string_view item) {
  SampleItem sample{};
  // Angles are whole degrees: the field's number rounded, halves to even.
  const FieldNumber vertical_angle = field_number(vertical_angle_field.of(item));
  sample.vertical_angle_deg = round_to_int16(vertical_angle.value);
  const FieldNumber azimuth = field_number(azimuth_field.of(item));
  sample.azimuth_deg = round_to_int16(azimuth.value);
  check_unused_level(item, first_level_field);
  check_unused_level(item, second_level_field);
  const FieldNumber third_level = field_number(third_level_field.of(item));
  sample.third_level_db = to_single(third_level.value);
  sample.holds_a_number = vertical_angle.holds_a_number || azimuth.holds_a_number || third_level.holds_a_number ||
                          field_holds_a_number(first_level_field.of(item)) ||
                          field_holds_a_number(second_level_field.of(item));
  return sample;
}

namespace {

// A field's text as two words: its first and its last eight bytes, or,
// shorter, its bytes alone in the high bytes of the last word shifted
// down; with its length they name the text exactly.
struct FieldText {
  std::uint64_t first = 0, last = 0;
  std::uint32_t length = 0;  // 0: blank past the item's end
};

static_assert(std::endian::native == std::endian::little, "a word's first byte is its lowest");
static_assert(vertical_angle_field.length <= 16 && azimuth_field.length <= 16 && first_level_field.length <= 16 &&
              second_level_field.length <= 16 && third_level_field.length <= 16);

std::uint64_t word_at(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The text of `length` bytes from `start`, whose eight bytes before its
// end lie in the item.
FieldText text_at(const char* start, std::size_t length) {
  const std::uint64_t last = word_at(start + length - 8);
  const auto bytes = static_cast<std::uint32_t>(length);
  return length >= 8 ? FieldText{word_at(start), last, bytes} : FieldText{0, last >> (8 * (8 - length)), bytes};
}

// The field's text as words; false where the item is too short to hold
// the eight bytes that end the field.
bool field_text(std::string_view item, Field field, FieldText& text) {
  const auto start = static_cast<std::size_t>(field.start - 1);
  if (start >= item.size()) {
    text = {};
    return true;
  }
  const std::size_t end = std::min(start + static_cast<std::size_t>(field.length), item.size());
  if (end < sizeof(std::uint64_t)) return false;
  text = text_at(item.data() + start, end - start);
  return true;
}

constexpr std::uint64_t every_byte(std::uint8_t byte) { return 0x0101010101010101u * byte; }

// Whether a byte of the word is 0: exact, no byte marked by a borrow.
bool any_zero_byte(std::uint64_t word) {
  constexpr std::uint64_t low_bits = every_byte(0x7F);
  return ~(((word & low_bits) + low_bits) | word | low_bits) != 0;
}

// E and D in either case, the exponent marks: with the bits 0x21 set all
// four become e, which no other byte becomes.
bool any_exponent_mark(std::uint64_t word) { return any_zero_byte((word | every_byte(0x21)) ^ every_byte('e')); }

bool same_text(const FieldText& a, const FieldText& b) {
  return a.length == b.length && a.first == b.first && a.last == b.last;
}

bool has_exponent_mark(const FieldText& text) {
  return any_exponent_mark(text.first) || any_exponent_mark(text.last);
}

// Whether either text may hold a letter: a byte with the bit 0x40 set, as
// every letter has and no digit, blank, sign or point. A level written
// without an exponent, nearly every one, is passed over in one test.
bool may_have_a_letter(const FieldText& a, const FieldText& b) {
  return ((a.first | a.last | b.first | b.last) & every_byte(0x40)) != 0;
}

// A field's number with its stores, as an angle and as a level, made once
// for its text; a store that fails is made again where it is wanted, for
// its failure.
struct KeptNumber {
  double value;
  std::int16_t whole;
  float single;
  bool holds_a_number, whole_fits, single_fits;
};

template <class Store>
bool store_fits(Store store) {
  try {
    store();
    return true;
  } catch (const Failure& failure) {
    if (failure.code() != ErrorCode::Overflow) throw;
    return false;
  }
}

KeptNumber kept_number(std::string_view field) {
  const FieldNumber number = field_number(field);
  KeptNumber kept{number.value, 0, 0.0f, number.holds_a_number, false, false};
  kept.whole_fits = store_fits([&] { kept.whole = round_to_int16(number.value); });
  kept.single_fits = store_fits([&] { kept.single = to_single(number.value); });
  return kept;
}

std::int16_t angle_of(const KeptNumber& number) {
  return number.whole_fits ? number.whole : round_to_int16(number.value);
}

float level_of(const KeptNumber& number) { return number.single_fits ? number.single : to_single(number.value); }

}  // namespace

// Each field's number under its text, in a slot chosen by the text, until
// another text that falls in the same slot takes it.
struct SampleItemReader::KeptFields {
  static constexpr int slot_bits = 10;
  struct Slot {
    std::uint64_t first, last;
    std::uint32_t length;  // 0 for an empty slot: a blank text is never kept
    KeptNumber number;
  };
  std::array<Slot, 1 << slot_bits> slots{};
  // The vertical angle of the sample before, as its text and what it gave;
  // at first a blank text, which gives 0.
  struct Row {
    FieldText vertical_angle;
    std::int16_t vertical_angle_deg;
    bool holds_a_number;
  } row{};

  // Valid until the next lookup, which may take the slot.
  const KeptNumber& number(const FieldText& text, std::string_view field) {
    static constexpr KeptNumber blank{0.0, 0, 0.0f, false, true, true};
    if (text.length == 0) return blank;
    const std::uint64_t mixed = (text.first ^ std::rotl(text.last, 29) ^ text.length) * 0x9E3779B97F4A7C15u;
    Slot& slot = slots[static_cast<std::size_t>(mixed >> (64 - slot_bits))];
    if (slot.length != text.length || slot.first != text.first || slot.last != text.last) {
      slot = {text.first, text.last, text.length, kept_number(field)};
    }
    return slot.number;
  }
};

SampleItemReader::SampleItemReader() : kept_(std::make_unique<KeptFields>()) {}
SampleItemReader::~SampleItemReader() = default;

namespace {

// Where the item reaches the end of the last field, every field is whole:
// its text is its words, with no test of the item's end.
constexpr auto whole_fields_size = static_cast<std::size_t>(third_level_field.start - 1 + third_level_field.length);

FieldText whole_field_text(const char* item, Field field) {
  return text_at(item + field.start - 1, static_cast<std::size_t>(field.length));
}

}  // namespace

SampleItem SampleItemReader::read(std::string_view item) {
  FieldText vertical_angle, azimuth, first_level, second_level, third_level;
  if (item.size() >= whole_fields_size) {
    vertical_angle = whole_field_text(item.data(), vertical_angle_field);
    azimuth = whole_field_text(item.data(), azimuth_field);
    first_level = whole_field_text(item.data(), first_level_field);
    second_level = whole_field_text(item.data(), second_level_field);
    third_level = whole_field_text(item.data(), third_level_field);
  } else if (!field_text(item, vertical_angle_field, vertical_angle) || !field_text(item, azimuth_field, azimuth) ||
             !field_text(item, first_level_field, first_level) ||
             !field_text(item, second_level_field, second_level) ||
             !field_text(item, third_level_field, third_level)) {
    return read_sample_item(item);
  }
  SampleItem sample{};
  // The samples of a row follow one another: the vertical angle of the
  // sample before is the one most often wanted.
  KeptFields::Row& row = kept_->row;
  if (!same_text(vertical_angle, row.vertical_angle)) {
    const KeptNumber& number = kept_->number(vertical_angle, vertical_angle_field.of(item));
    row = {vertical_angle, angle_of(number), number.holds_a_number};
  }
  sample.vertical_angle_deg = row.vertical_angle_deg;
  bool holds_a_number = row.holds_a_number;
  const KeptNumber& azimuth_number = kept_->number(azimuth, azimuth_field.of(item));
  sample.azimuth_deg = angle_of(azimuth_number);
  holds_a_number = holds_a_number || azimuth_number.holds_a_number;
  if (may_have_a_letter(first_level, second_level)) {
    if (has_exponent_mark(first_level)) check_unused_level(item, first_level_field);
    if (has_exponent_mark(second_level)) check_unused_level(item, second_level_field);
  }
  const KeptNumber& third_level_number = kept_->number(third_level, third_level_field.of(item));
  sample.third_level_db = level_of(third_level_number);
  sample.holds_a_number = holds_a_number || third_level_number.holds_a_number ||
                          field_holds_a_number(first_level_field.of(item)) ||
                          field_holds_a_number(second_level_field.of(item));
  return sample;
}

FieldNumber SampleItemReader::total_level(std::string_view item) {
  FieldText text;
  if (item.size() >= whole_fields_size) {
    text = whole_field_text(item.data(), third_level_field);
  } else if (!field_text(item, third_level_field, text)) {
    return field_number(third_level_field.of(item));
  }
  const KeptNumber& number = kept_->number(text, third_level_field.of(item));
  return {number.value, number.holds_a_number};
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
  memory.release();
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
  memory.release();
  reading.line_feeds_alone = file.dropped_line_feeds();
  return reading;
}

SampleList read_sample_list(TextFile& file, Progress& progress,
                            const std::function<void(std::string_view)>& free_text) {
  file.on_each_buffer([&progress] { progress.check(); });
  SampleList list;
  list.header_found = find_header(file, progress, free_text);
  if (!list.header_found) return list;
  SampleItemReader items;
  std::int64_t n = 1;
  do {
    progress.unit(n++);
    list.samples.push_back(items.read(file.read_item()));
  } while (!file.at_end());
  return list;
}

std::optional<float> peak_level_db(TextFile& file, Progress& progress) {
  file.on_each_buffer([&progress] { progress.check(); });
  std::optional<float> peak;
  try {
    if (!find_header(file, progress, [](std::string_view) {})) return peak;
    SampleItemReader items;
    do {
      progress.check();
      const float level_db = items.read(file.read_item()).third_level_db;
      peak = peak ? std::max(*peak, level_db) : level_db;
    } while (!file.at_end());
  } catch (const Failure& failure) {
    if (failure.code() == ErrorCode::Break) throw;
  }
  return peak;
}

}  // namespace kalmur
